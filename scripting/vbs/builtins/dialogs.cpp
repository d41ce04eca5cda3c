// MsgBox and InputBox. A bot has no one to click a dialog, so both go to the host
// (HostServices): the console runner prints the prompt, the bot writes it to its log
// or chat. Without a host answer MsgBox returns the button that is the default for its
// buttons argument (what pressing Enter on the dialog would give) and InputBox returns
// its default text.
#include "scripting/vbs/builtins/builtins.h"
#include "scripting/vbs/builtins/support.h"

namespace vbs::builtins {

namespace {

enum Button : int { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// The button the buttons argument makes the default: its low four bits choose the set,
// vbDefaultButton2/3/4 (256, 512, 768) the position in the set.
int defaultButton(int32_t buttons) {
    static const std::vector<int> kSets[] = {
        {Ok}, {Ok, Cancel}, {Abort, Retry, Ignore}, {Yes, No, Cancel}, {Yes, No}, {Retry, Cancel},
    };
    const int32_t set = buttons & 0xF;
    if (set > 5) return Ok;
    const auto& choices = kSets[set];
    const std::size_t index = std::size_t((buttons >> 8) & 3);
    return index < choices.size() ? choices[index] : choices.front();
}

// MsgBox(prompt[, buttons[, title[, helpfile, context]]])
Variant fnMsgBox(CallContext& c, Args a) {
    const std::u16string prompt = toString(scalar(c, a[0]));
    const int32_t buttons = given(a, 1) ? longArg(c, a[1]) : 0;
    const std::u16string title = given(a, 2) ? toString(scalar(c, a[2])) : u"VBScript";
    if (given(a, 3) != given(a, 4)) raise(err::InvalidCall);
    int answer = 0;
    if (const auto& hook = c.interp.host().messageBox) answer = hook(prompt, buttons, title);
    if (answer < Ok || answer > No) answer = defaultButton(buttons);
    return Variant::integer(int16_t(answer));
}

// InputBox(prompt[, title[, default[, xpos, ypos[, helpfile, context]]]])
Variant fnInputBox(CallContext& c, Args a) {
    const std::u16string prompt = toString(scalar(c, a[0]));
    const std::u16string title = given(a, 1) ? toString(scalar(c, a[1])) : u"VBScript";
    const std::u16string initial = given(a, 2) ? toString(scalar(c, a[2])) : std::u16string();
    for (std::size_t i = 3; i < 5; ++i)
        if (given(a, i)) longArg(c, a[i]); // positions are checked, then ignored
    if (given(a, 5) != given(a, 6)) raise(err::InvalidCall);
    if (const auto& hook = c.interp.host().inputBox) {
        const auto answer = hook(prompt, title, initial);
        return Variant::string(answer ? *answer : std::u16string());
    }
    return Variant::string(initial);
}

#define VBS_INT_CONSTANT(fn, value)                                                                \
    Variant fn(CallContext&, Args) {                                                               \
        return Variant::integer(value);                                                            \
    }
#define VBS_LONG_CONSTANT(fn, value)                                                               \
    Variant fn(CallContext&, Args) {                                                               \
        return Variant::longValue(value);                                                          \
    }

VBS_INT_CONSTANT(cOKOnly, 0)
VBS_INT_CONSTANT(cOKCancel, 1)
VBS_INT_CONSTANT(cAbortRetryIgnore, 2)
VBS_INT_CONSTANT(cYesNoCancel, 3)
VBS_INT_CONSTANT(cYesNo, 4)
VBS_INT_CONSTANT(cRetryCancel, 5)
VBS_INT_CONSTANT(cCritical, 16)
VBS_INT_CONSTANT(cQuestion, 32)
VBS_INT_CONSTANT(cExclamation, 48)
VBS_INT_CONSTANT(cInformation, 64)
VBS_INT_CONSTANT(cDefaultButton1, 0)
VBS_INT_CONSTANT(cDefaultButton2, 256)
VBS_INT_CONSTANT(cDefaultButton3, 512)
VBS_INT_CONSTANT(cDefaultButton4, 768)
VBS_INT_CONSTANT(cApplicationModal, 0)
VBS_INT_CONSTANT(cSystemModal, 4096)
VBS_INT_CONSTANT(cMsgBoxHelpButton, 16384)
VBS_LONG_CONSTANT(cMsgBoxSetForeground, 65536)
VBS_LONG_CONSTANT(cMsgBoxRight, 524288)
VBS_LONG_CONSTANT(cMsgBoxRtlReading, 1048576)
VBS_INT_CONSTANT(cOK, Ok)
VBS_INT_CONSTANT(cCancel, Cancel)
VBS_INT_CONSTANT(cAbort, Abort)
VBS_INT_CONSTANT(cRetry, Retry)
VBS_INT_CONSTANT(cIgnore, Ignore)
VBS_INT_CONSTANT(cYes, Yes)
VBS_INT_CONSTANT(cNo, No)

const Builtin kDialogs[] = {
    {u"MsgBox", fnMsgBox, 1, 5},
    {u"InputBox", fnInputBox, 1, 7},
    {u"vbOKOnly", cOKOnly, 0, 0},
    {u"vbOKCancel", cOKCancel, 0, 0},
    {u"vbAbortRetryIgnore", cAbortRetryIgnore, 0, 0},
    {u"vbYesNoCancel", cYesNoCancel, 0, 0},
    {u"vbYesNo", cYesNo, 0, 0},
    {u"vbRetryCancel", cRetryCancel, 0, 0},
    {u"vbCritical", cCritical, 0, 0},
    {u"vbQuestion", cQuestion, 0, 0},
    {u"vbExclamation", cExclamation, 0, 0},
    {u"vbInformation", cInformation, 0, 0},
    {u"vbDefaultButton1", cDefaultButton1, 0, 0},
    {u"vbDefaultButton2", cDefaultButton2, 0, 0},
    {u"vbDefaultButton3", cDefaultButton3, 0, 0},
    {u"vbDefaultButton4", cDefaultButton4, 0, 0},
    {u"vbApplicationModal", cApplicationModal, 0, 0},
    {u"vbSystemModal", cSystemModal, 0, 0},
    {u"vbMsgBoxHelpButton", cMsgBoxHelpButton, 0, 0},
    {u"vbMsgBoxSetForeground", cMsgBoxSetForeground, 0, 0},
    {u"vbMsgBoxRight", cMsgBoxRight, 0, 0},
    {u"vbMsgBoxRtlReading", cMsgBoxRtlReading, 0, 0},
    {u"vbOK", cOK, 0, 0},
    {u"vbCancel", cCancel, 0, 0},
    {u"vbAbort", cAbort, 0, 0},
    {u"vbRetry", cRetry, 0, 0},
    {u"vbIgnore", cIgnore, 0, 0},
    {u"vbYes", cYes, 0, 0},
    {u"vbNo", cNo, 0, 0},
};

} // namespace

std::span<const Builtin> dialogs() {
    return kDialogs;
}

} // namespace vbs::builtins
