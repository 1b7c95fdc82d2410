#include "shell/CAboutDlg.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Acerca de ruvo01"));
    setObjectName(QStringLiteral("dialog100"));

    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon(QStringLiteral(":/shell/ruvo.png")).pixmap(32, 32));
    auto* name = new QLabel(QStringLiteral("ruvo01 Versión 1.0"), this);
    name->setObjectName(QStringLiteral("versionText"));
    auto* ok = new QPushButton(QStringLiteral("Aceptar"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* row = new QHBoxLayout;
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addSpacing(12);
    row->addWidget(name, 1);
    row->addWidget(ok, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    setLayout(layout);
    setSizeGripEnabled(false);
}
