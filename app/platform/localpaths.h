#pragma once
#include "platform/seam.h"

#include <QString>

// Where dosedesk keeps its local data: by default the folder of the
// executable; --data-dir and tests install LocalPathsAt another folder. Every
// local path of the application is built here, so that nothing else knows
// the folder names.
class LocalPaths : public Seam<LocalPaths>
{
public:
    virtual ~LocalPaths() = default;
    // The folder itself, without a trailing "/".
    virtual QString folder() const = 0;

    static QString applicationDir();    // current().folder()
    static QString languageFile();      // applicationDir() + "/lingua.lg"
    static QString archiveDir();        // applicationDir() + "/Z2registros/"
    static QString pdfDir();            // archiveDir() + "Arquivos PDF/"
    static QString profileDir();        // archiveDir() + "Perfil" (no trailing "/")
    static QString profileFile();       // profileDir() + "/perfil.id"
    static QString localConfigFile();   // profileDir() + "/config_nvx2200.cfg"
    static QString firmwareDir();       // applicationDir() + "/bibliotecaFW/lib/": the firmware update's working folder

    // The folder of the executable.
    static LocalPaths &system();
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
