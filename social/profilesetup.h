#pragma once

class Bot;
class ProfileLookup;

// Puts the profile lookups into the running bot: the two server replies and the
// profile command.
namespace ProfileSetup {
void wire(Bot& bot, ProfileLookup& lookup);
} // namespace ProfileSetup
