#pragma once

#include <QDialog>

// The About box (dialog 100): the application icon, its name and version, and an OK button.
// Modal, user-interface thread; holds no data of its own.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
