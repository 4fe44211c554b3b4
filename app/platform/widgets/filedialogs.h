#pragma once
#include "platform/seam.h"

#include <QFileDialog>
#include <QString>
#include <QStringList>

// The file choosers dosedesk opens (import, export, the report destination,
// the firmware package).
class FileDialogs : public Seam<FileDialogs>
{
public:
    virtual ~FileDialogs() = default;

    virtual QStringList getOpenFileNames(QWidget *parent, const QString &caption, const QString &dir,
                                         const QString &filter) = 0;
    virtual QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter) = 0;
    // selectedFilter, when given, names the filter shown first and receives
    // the one the user chose.
    virtual QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter, QString *selectedFilter = nullptr) = 0;
    virtual QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir,
                                         QFileDialog::Options options) = 0;

    // QFileDialog.
    static FileDialogs &system();
};
