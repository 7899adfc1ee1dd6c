// Undo recording: what each key does to the line goes on the read's undo
// list once the key is done.
#pragma once

namespace tamro::detail {

struct EditBuffer;

// Before a key: the line as it stands is kept, unless a search is on or a
// key before already kept it.
void beginChange(EditBuffer& b);
// After a key: what it did goes on the undo list once no search is on (a
// whole search is one change) and no paste is under way. `insertedSelf`
// says the key typed its character.
void endChange(EditBuffer& b, bool insertedSelf);
// What the step under way did so far is a step of its own (vi: a history
// entry shown while inserting).
void endStepHere(EditBuffer& b);
// A step begins on the line as it stands; what the key being handled did
// before is no step.
void beginStepHere(EditBuffer& b);
// The read's undo list is about to be put away with the line as it stands
// (history_keys.cpp): what the step under way did so far goes with it.
void leaveUndoList(EditBuffer& b);

}  // namespace tamro::detail
