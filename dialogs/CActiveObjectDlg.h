#pragma once

#include <QDialog>

class CRuvo01Doc;
class QListWidget;

// The modal "Objetos Celestes" dialog: every body of the document by name, in the document's
// order, to choose the active one. Reads body copies, so it may open while a run is in
// progress. User-interface thread only.
class CActiveObjectDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kList = 1099; // control ids, also the controls' object names
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;

    // doc must outlive the dialog; the list is filled when the dialog first shows.
    explicit CActiveObjectDlg(CRuvo01Doc* doc, QWidget* parent = nullptr);

    // After OK: the id of the chosen body, or -1 when no entry was selected.
    int GetChosenId() const { return m_chosenId; }

    // The "&Activo" command: runs the dialog and, after OK, makes the chosen body the active
    // one (an id of no body leaves no active body and sends no hint). 1 after OK, 0 after Cancel.
    static int ChooseActiveBody(CRuvo01Doc& doc, QWidget* parent);

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillList();

    CRuvo01Doc* m_doc = nullptr;
    QListWidget* m_list = nullptr;
    int m_chosenId = -1;
    bool m_filled = false;
};
