#include "firmware/firmwareupdate.h"

#include "firmware/firmwarecipher.h"
#include "firmware/firmwarelog.h"
#include "firmware/programminglibrary.h"
#include "platform/privatefolder.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>

#include <vector>

FirmwareUpdate::FirmwareUpdate(ProgrammingLibrary &library, UpdateBox &box, PackageChooser choosePackage)
    : m_library(library), m_box(box), m_choosePackage(std::move(choosePackage))
{
}

FirmwareUpdate::Outcome FirmwareUpdate::runInFolder(const QString &workingFolder)
{
    m_library.setLoadersPath("./.");
    DisplayCallbacks callbacks;
    callbacks.initProgressBar = FirmwareLog::initProgressBar;
    callbacks.logMessage = FirmwareLog::displayMessage;
    callbacks.loadBar = FirmwareLog::loadBar;
    m_library.setDisplayCallbacks(callbacks);
    FirmwareLog::setVerbosity(1);
    m_library.setVerbosityLevel(1);

    const QString previous = QDir::currentPath();
    PrivateFolder::ensure(workingFolder);
    QDir::setCurrent(workingFolder);
    const Outcome outcome = run();
    QDir::setCurrent(previous);
    return outcome;
}

FirmwareUpdate::Outcome FirmwareUpdate::fail(UpdateBox::Icon icon, const QString &text, Outcome outcome)
{
    m_library.disconnect();
    m_library.deleteInterfaceList();
    m_box.setIcon(icon);
    m_box.setText(text);
    m_box.addOkButton();
    return outcome;
}

// The box speaks for the main window: its texts are the main window's
// messages (translation context "MainWindow").
FirmwareUpdate::Outcome FirmwareUpdate::run()
{
    logMessage(3, "\n+++ USB Bootloader Example +++\n\n");
    m_box.show(UpdateBox::Icon::Information, QCoreApplication::translate("MainWindow", "Atualização Firmware"),
               QCoreApplication::translate("MainWindow", "Aguarde a atualização do Firmware. Por Favor não retire o cabo USB durante a atualização"));

    DfuDeviceRecord *devices = nullptr;
    const int count = m_library.getDfuDeviceList(&devices);
    if (count <= 0 || !devices) {
        logMessage(5, "No USB DFU available\n");
        m_library.deleteInterfaceList();
        m_box.setText(QCoreApplication::translate("MainWindow", "Nenhum instrumento encontrado para atualização. Entre no modo atualização e conecte "
                         "o cabo usb no computador"));
        m_box.addOkButton();
        return Outcome::NoDevice;
    }

    logMessage(3, "\n------------- USB DFU List --------------\n");
    for (int k = 0; k < count; ++k) {
        logMessage(0, "USB Port %d \n", k);
        logMessage(1, "\tUSB index   : %s \n", devices[k].usbIndex.c_str());
        logMessage(1, "\tUSB SN      : %s \n", devices[k].serialNumber.c_str());
        logMessage(1, "\tDFU version : 0x%02X ", unsigned(devices[k].dfuVersion));
    }
    logMessage(3, "\n-----------------------------------------\n\n");

    if (m_library.connectDfuBootloader(devices[0].usbIndex.c_str()) != 0)
        return fail(UpdateBox::Icon::Warning, QCoreApplication::translate("MainWindow", "Erro ao conectar com a porta USB."), Outcome::ConnectFailed);

    logMessage(2, "\n--- Device Connected --- \n");
    if (const DeviceGeneralInfo *info = m_library.getDeviceGeneralInf()) {
        logMessage(0, "\nDevice name : %s ", info->name.c_str());
        logMessage(0, "\nDevice type : %s ", info->type.c_str());
        logMessage(0, "\nDevice CPU  : %s \n", info->cpu.c_str());
    }

    const QString package = m_choosePackage ? m_choosePackage() : QString();
    if (package.isEmpty()) {
        m_box.closeNow();
        m_library.disconnect();
        m_library.deleteInterfaceList();
        return Outcome::Cancelled;
    }

    bool decrypted = false;
    const QString hexPath = decryptFirmwarePackage(package, &decrypted);
    // The plain image must not stay behind, whatever happens next.
    struct RemoveOnExit {
        QString path;
        ~RemoveOnExit() { QFile::remove(path); }
    } removeHex{hexPath};

    std::vector<wchar_t> widePath(size_t(hexPath.size()) + 1, L'\0');
    hexPath.toWCharArray(widePath.data());
    qDebug() << "Arquivo Download QString" << package;
    qDebug() << "Arquivo Descript QString" << hexPath;
    qDebug() << "Arquivo Download wchar_t - c_Text" << QString::fromWCharArray(widePath.data());

    // A package that does not decrypt never reaches the device.
    if (!decrypted
        || m_library.downloadFile(widePath.data(), kFlashAddress, 0, 1, L"") != 0) {
        return fail(UpdateBox::Icon::Critical, QCoreApplication::translate("MainWindow", "Erro na atualização do Firmware - erro: Download File"),
                    Outcome::DownloadFailed);
    }

    uint8_t *data = nullptr;
    if (m_library.readMemory(kFlashAddress, &data, kReadBackBytes) != 0 || !data) {
        return fail(UpdateBox::Icon::Warning, QCoreApplication::translate("MainWindow", "Erro na atualização do Firmware - erro: Read Memory"),
                    Outcome::ReadMemoryFailed);
    }
    logReadBack(data);

    if (m_library.sendOptionBytesCmd("-ob BOR_LEV=1") != 0) {
        return fail(UpdateBox::Icon::Warning, QCoreApplication::translate("MainWindow", "Erro na atualização do Firmware - erro: Send Option Bytes"),
                    Outcome::OptionBytesFailed);
    }
    const OptionBytesDescription *optionBytes = m_library.initOptionBytesInterface();
    if (!optionBytes) {
        return fail(UpdateBox::Icon::Warning,
                    QCoreApplication::translate("MainWindow", "Erro na atualização do Firmware - erro: init Option Bytes Interface"),
                    Outcome::OptionBytesInterfaceFailed);
    }
    logOptionBytes(*optionBytes);

    if (m_library.execute(kFlashAddress) != 0) {
        return fail(UpdateBox::Icon::Critical, QCoreApplication::translate("MainWindow", "Erro na inicialização da aplicação - erro: Run Application"),
                    Outcome::RunFailed);
    }
    m_library.disconnect();
    m_library.deleteInterfaceList();
    m_box.setText(QCoreApplication::translate("MainWindow", "Atualização concluída! Aguarde a inicialização e reinicie o instrumento para utilizar "
                     "normalmente"));
    m_box.addOkButton();
    return Outcome::Done;
}

void FirmwareUpdate::logReadBack(const uint8_t *data)
{
    logMessage(0, "\nReading 32-bit memory content\n");
    logMessage(0, "  Size          : %d Bytes\n", int(kReadBackBytes));
    logMessage(0, "  Address:      : 0x%08X\n", unsigned(kFlashAddress));
    for (uint32_t word = 0; word < kReadBackBytes / 4; ++word) {
        if (word % 4 == 0)
            logMessage(0, "\n0x%08X :", unsigned(kFlashAddress + word * 4));
        const uint8_t *b = data + word * 4;
        const uint32_t value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        logMessage(1, " %08X ", unsigned(value));
    }
    logMessage(0, "\n");
}

void FirmwareUpdate::logOptionBytes(const OptionBytesDescription &description)
{
    int bank = 0;
    for (const OptionBank &b : description.banks) {
        logMessage(0, "OPTION BYTES BANK: %d\n", bank++);
        for (const OptionCategory &category : b.categories) {
            logMessage(3, "\t%s\n", category.name.c_str());
            for (const OptionBitField &field : category.fields) {
                if ((field.access & ~2u) != 0)
                    continue;
                logMessage(0, "\t\t%s", field.name.c_str());
                logMessage(1, ": 0x%x\n", unsigned(field.value));
            }
        }
    }
}
