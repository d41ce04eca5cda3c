#pragma once

class Bot;
class Friendslist;

// Puts the friends list into the running bot: the five server messages, the disconnect,
// the friends tab's caption and the friend command.
namespace FriendsSetup {
void wire(Bot& bot, Friendslist& friends);
// The chat-view lines of the friend command: a count, then one line per friend.
void showList(Bot& bot, const Friendslist& friends);
} // namespace FriendsSetup
