#pragma once

#include <string>

class QWidget;

// Asks the user for a scenario file: the open and the save dialogs of the file commands, both
// offering "*.rvm" from the current directory. Tests put a double in its place. User-interface
// thread only.
class CFileChooser {
public:
    virtual ~CFileChooser() = default;
    // false when the user cancelled; path is the full path of the file otherwise.
    [[nodiscard]] virtual bool ChooseOpenPath(QWidget* parent, std::string& path);
    // The suffix "rvm" is added to a name without one. Replacing an existing file is the caller's
    // question, so the dialog does not ask it.
    [[nodiscard]] virtual bool ChooseSavePath(QWidget* parent, std::string& path);
};
