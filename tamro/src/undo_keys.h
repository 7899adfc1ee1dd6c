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

}  // namespace tamro::detail
