#pragma once
// The codes of the platform's message box, which the window shows for the
// core (completion, refusals, the update question).
namespace dp {

// Button codes of a message box.
enum MessageButtons : int {
    kMessageOk = 0,                 // OK only
    kMessageOkCancelQuestion = 33,  // OK and Cancel, question icon
    // Two named choices and Cancel, question icon (the window's own questions).
    kMessageTwoChoicesQuestion = 35,
};
// What the seller answered: the first choice is OK, the second kMessageResultOther.
enum MessageResult : int {
    kMessageResultOk = 0,
    kMessageResultCancel = 1,
    kMessageResultOther = 2
};

}  // namespace dp
