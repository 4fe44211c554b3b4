/*
 * Binds the FileDialogs interface to Qt's static QFileDialog functions. Each override passes its
 * arguments through unchanged and returns what the dialog returns, which is empty when the user
 * cancels.
 */
#include "platform/widgets/filedialogs.h"

namespace {
class SystemFileDialogs : public FileDialogs
{
public:
    QStringList getOpenFileNames(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter) override
    {
        return QFileDialog::getOpenFileNames(parent, caption, dir, filter);
    }
    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                            const QString &filter) override
    {
        return QFileDialog::getOpenFileName(parent, caption, dir, filter);
    }
    QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                            const QString &filter, QString *selectedFilter) override
    {
        return QFileDialog::getSaveFileName(parent, caption, dir, filter, selectedFilter);
    }
    QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir,
                                 QFileDialog::Options options) override
    {
        return QFileDialog::getExistingDirectory(parent, caption, dir, options);
    }
};
} // namespace

FileDialogs &FileDialogs::system()
{
    // A function-local static, built on the first call and shared by every caller until the
    // program ends.
    static SystemFileDialogs dialogs;
    return dialogs;
}
