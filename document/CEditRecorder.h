#pragma once

#include "document/CEdit.h"

#include <memory>

// Where the scenario editor hands each edit it has applied, to become one undoable step. The
// main frame installs its undo stack here; without a recorder edits are simply not kept.
// User-interface thread only.
class CEditRecorder {
public:
    virtual ~CEditRecorder() = default;
    virtual void Record(std::unique_ptr<CEdit> edit) = 0;
};
