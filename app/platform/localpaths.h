#pragma once
#include "platform/seam.h"

#include <QString>
#include <QStringList>

// Where dosedesk keeps its local data. A portable copy keeps it beside the
// executable; an installed one, whose folder it may not write (or a system
// program folder), keeps it in the user's data location
// (~/.local/share/dosedesk), created on first use. --data-dir and tests
// install LocalPathsAt another folder. Every local path of the application is
// built here, so that nothing else knows the folder names.
class LocalPaths : public Seam<LocalPaths>
{
public:
    virtual ~LocalPaths() = default;
    // The folder itself, without a trailing "/".
    virtual QString folder() const = 0;

    static QString applicationDir();    // current().folder()
    static QString languageFile();      // applicationDir() + "/lingua.lg"
    // The measurement archive: the folder set by setArchiveFolder (--archive,
    // DOSEDESK_ARCHIVE: a shared one), else localArchiveDir(); ends with "/".
    static QString archiveDir();
    static QString localArchiveDir();   // applicationDir() + "/Z2registros/"
    static QString pdfDir();            // localArchiveDir() + "Arquivos PDF/"
    static QString profileDir();        // localArchiveDir() + "Perfil" (no trailing "/"): each user's own
    static QString profileFile();       // profileDir() + "/perfil.id"
    static QString localConfigFile();   // profileDir() + "/config_nvx2200.cfg"
    static QString firmwareDir();       // applicationDir() + "/bibliotecaFW/lib/": the firmware update's working folder

    // The executable's folder or the user's data location, as chooseFolder()
    // decides for this program; the latter is created on first use.
    static LocalPaths &system();

    // The rule behind system(): the executable's folder when it is writable
    // and not one of systemProgramDirs (where even root must not scatter
    // data), otherwise userDataDir. No file system access.
    static QString chooseFolder(const QString &executableDir, bool executableDirWritable,
                                const QStringList &systemProgramDirs, const QString &userDataDir);
    // The inputs of chooseFolder() for this program: the folders installed
    // programs live in (canonical), and QStandardPaths::AppDataLocation.
    static QStringList systemProgramDirs();
    static QString userDataDir();
    // What system() uses, without creating anything (for --help).
    static QString systemFolder();

    // Points archiveDir() at folder (absolute); empty: back to the local one.
    // Undone by Seams::resetAll() too.
    static void setArchiveFolder(const QString &folder);
};

// The local data in a given folder.
class LocalPathsAt : public LocalPaths
{
public:
    explicit LocalPathsAt(const QString &folder = QString());
    void setFolder(const QString &folder);  // trailing "/" dropped
    QString folder() const override { return m_folder; }

private:
    QString m_folder;
};
