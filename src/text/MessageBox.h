#pragma once
// The codes of the platform's message box, which the window shows for the
// core (completion, refusals, the update question).
namespace dp {

// Button codes of a message box.
enum MessageButtons : int {
    kMessageOk = 0,                 // OK only
    kMessageOkCancelQuestion = 33,  // OK and Cancel, question icon
};
// What the seller answered.
enum MessageResult : int { kMessageResultOk = 0, kMessageResultCancel = 1 };

}  // namespace dp
