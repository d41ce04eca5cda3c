#pragma once

// Scripts of this kind of bot test Windows virtual-key codes in Event_KeyPressed
// (F1 = 112, Enter = 13, ...); the window toolkit reports its own key codes. The mapping:
// letters and digits keep their codes (A = 65, 0 = 48); F1..F24 are 112..135; the
// editing and arrow keys, Shift/Ctrl/Alt, the lock keys and the number pad's Enter take
// their virtual-key codes; the punctuation keys of a US keyboard map to the OEM codes
// (";" 186, "=" 187, "," 188, "-" 189, "." 190, "/" 191, "`" 192, "[" 219, "\" 220,
// "]" 221, "'" 222), shifted or not ("!" is the key 1, ":" the key ";"). Keys without a
// virtual-key code give 0.
namespace VirtualKeys {
int fromQtKey(int qtKey);
}
