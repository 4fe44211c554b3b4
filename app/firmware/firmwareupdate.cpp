/*
 * Runs one firmware update through the programming library, reporting each step in the update box
 * and on the console log. runInFolder hands the library its callbacks and verbosity, then calls
 * run() inside the working folder. run() goes through its steps in order and stops at the first
 * one that fails: check the package, list and pick a device, connect, program, read back, set
 * option bytes, start the firmware. prepare decrypts and checks a package into a Prepared, which
 * lives on run()'s stack, so its destructor removes the decrypted file on every return. fail
 * releases the connection and device list and leaves the error in the box with an OK button.
 */
#include "firmware/firmwareupdate.h"

#include "firmware/firmwarecipher.h"
#include "firmware/firmwareinput.h"
#include "firmware/firmwarelog.h"
#include "firmware/instrumentimage.h"
#include "firmware/intelhex.h"
#include "firmware/programminglibrary.h"
#include "platform/privatefolder.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>

#include <vector>

// The decrypted package: output.hex, removed when the update ends.
struct FirmwareUpdate::Prepared
{
    // Filled by decryptFirmwarePackage; widePath holds the same path as null-terminated wide
    // characters for downloadFile.
    QString hexPath;
    std::vector<wchar_t> widePath;
    // When no package was prepared the path is empty and nothing is removed.
    ~Prepared()
    {
        if (!hexPath.isEmpty())
            QFile::remove(hexPath);
    }
};

// Callers that need another key overwrite key after construction.
FirmwareUpdate::Options::Options() : key(firmwareBuildKey()) {}

FirmwareUpdate::FirmwareUpdate(ProgrammingLibrary &library, UpdateBox &box, PackageChooser choosePackage,
                               Options options)
    : m_library(library), m_box(box), m_choosePackage(std::move(choosePackage)), m_options(std::move(options))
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
    // Both sides get the same level, so the library's type 6 messages show on the console and
    // types 7 and 8 stay hidden.
    FirmwareLog::setVerbosity(1);
    m_library.setVerbosityLevel(1);

    // run() works in the current directory, so the decrypted file is created and removed there
    // before the previous directory comes back.
    const QString previous = QDir::currentPath();
    PrivateFolder::ensure(workingFolder);
    QDir::setCurrent(workingFolder);
    const Outcome outcome = run();
    QDir::setCurrent(previous);
    return outcome;
}

// Used once a device is connected: each failure after connection disconnects, releases the device
// list and waits for OK.
FirmwareUpdate::Outcome FirmwareUpdate::fail(UpdateBox::Icon icon, const QString &text, Outcome outcome)
{
    // Read before disconnecting, as on the successful path at the end of run().
    m_flashTouched = m_library.flashTouched();
    m_library.disconnect();
    m_library.deleteInterfaceList();
    m_box.setIcon(icon);
    m_box.setText(text);
    m_box.addOkButton();
    return outcome;
}

bool FirmwareUpdate::prepare(const QString &package, Prepared &prepared)
{
    bool decrypted = false;
    QString why;
    prepared.hexPath = decryptFirmwarePackage(package, &decrypted, m_options.key, &why);
    // One extra element stays '\0', because toWCharArray writes no terminator.
    prepared.widePath.assign(size_t(prepared.hexPath.size()) + 1, L'\0');
    prepared.hexPath.toWCharArray(prepared.widePath.data());
    qDebug() << "Arquivo Download QString" << package;
    qDebug() << "Arquivo Descript QString" << prepared.hexPath;
    qDebug() << "Arquivo Download wchar_t - c_Text" << QString::fromWCharArray(prepared.widePath.data());

    // A package that does not decrypt never reaches the device.
    if (!decrypted) {
        // Falls back to a fixed reason when the cipher gives none, so refusal() is not empty after
        // a refused package.
        m_refusal = why.isEmpty() ? QStringLiteral("the package holds no text") : why;
        logMessage(5, "\nPackage refused: %s\n", m_refusal.toUtf8().constData());
        m_box.setIcon(UpdateBox::Icon::Critical);
        m_box.setText(QCoreApplication::translate("MainWindow", "Erro na atualização do Firmware - erro: Download File"));
        return false;
    }
    QByteArray text;
    QString readError;
    // An empty text fails parse (no end-of-file record), so it is refused below like any other bad
    // image.
    readFirmwareFile(prepared.hexPath, &text, &readError);
    const intelhex::ParseResult parsed = intelhex::parse(std::string_view(text.constData(), size_t(text.size())));
    instrument::ImageCheck check;
    if (!parsed.ok) {
        // A parse error is classed as NoVectorTable, so the box shows the vector-table message
        // rather than the outside-flash one.
        check.problem = instrument::ImageCheck::NoVectorTable;
        check.detail = "the package's text is not a valid Intel HEX image: " + parsed.error;
    } else {
        check = instrument::checkImage(parsed.image);
    }
    if (check.problem == instrument::ImageCheck::None)
        return true;
    m_refusal = QString::fromStdString(check.detail);
    logMessage(5, "\nPackage refused: %s\n", check.detail.c_str());
    // Warning icon, since the texts say nothing was erased.
    m_box.setIcon(UpdateBox::Icon::Warning);
    // Only OutsideFlash has its own text; every other problem gets the vector-table message.
    m_box.setText(check.problem == instrument::ImageCheck::OutsideFlash
                      ? QCoreApplication::translate("MainWindow", "O pacote traz dados fora da memória flash do instrumento. Nada foi apagado.")
                      : QCoreApplication::translate("MainWindow", "O pacote não traz um firmware que o instrumento possa iniciar (tabela de vetores "
                           "inválida no início da flash). Nada foi apagado."));
    return false;
}

// The box speaks for the main window: its texts are the main window's
// messages (translation context "MainWindow").
FirmwareUpdate::Outcome FirmwareUpdate::run()
{
    // Reset on each call so flashTouched() and refusal() describe only this run.
    m_flashTouched = false;
    m_refusal.clear();
    logMessage(3, "\n+++ USB Bootloader Example +++\n\n");
    m_box.show(UpdateBox::Icon::Information, QCoreApplication::translate("MainWindow", "Atualização Firmware"),
               QCoreApplication::translate("MainWindow", "Aguarde a atualização do Firmware. Por Favor não retire o cabo USB durante a atualização"));

    // A package chosen beforehand is checked before the bus is looked at.
    Prepared prepared;
    // The refusal comes before the device list is fetched, so nothing needs releasing here.
    // prepare already set the icon and text, so only the OK button is added.
    if (!m_options.package.isEmpty() && !prepare(m_options.package, prepared)) {
        m_box.addOkButton();
        return Outcome::PackageRefused;
    }

    // The instrument's own map: a device announcing another is refused at
    // connection.
    DeviceMap map;
    map.layouts = instrument::memoryLayouts();
    map.needsUpload = true;  // verification, the read-back, the option bytes
    m_library.setDeviceMap(map);

    DfuDeviceRecord *devices = nullptr;
    // From here on every return releases the list with deleteInterfaceList, either directly or
    // through fail.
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

    // With no index named, the first listed device (0) is used. When an index is named, the loop
    // keeps the last match, so a repeated USB index picks the later device.
    int chosen = 0;
    if (!m_options.deviceIndex.isEmpty()) {
        chosen = -1;
        for (int k = 0; k < count; ++k) {
            if (QString::fromStdString(devices[k].usbIndex) == m_options.deviceIndex)
                chosen = k;
        }
        if (chosen < 0) {
            logMessage(5, "No USB DFU at index %s\n", m_options.deviceIndex.toUtf8().constData());
            m_library.deleteInterfaceList();
            m_box.setText(QCoreApplication::translate("MainWindow", "Nenhum instrumento no índice USB %1.").arg(m_options.deviceIndex));
            m_box.addOkButton();
            return Outcome::NoSuchDevice;
        }
    } else if (m_options.onlyDevice && count > 1) {
        logMessage(5, "%d USB DFU devices: name one\n", count);
        m_library.deleteInterfaceList();
        m_box.setText(QCoreApplication::translate("MainWindow", "Há mais de um instrumento conectado para atualização: conecte só um."));
        m_box.addOkButton();
        return Outcome::SeveralDevices;
    }

    // A refusal at connection (the memory map set above) also ends here as ConnectFailed.
    if (m_library.connectDfuBootloader(devices[chosen].usbIndex.c_str()) != 0)
        return fail(UpdateBox::Icon::Warning, QCoreApplication::translate("MainWindow", "Erro ao conectar com a porta USB."), Outcome::ConnectFailed);

    logMessage(2, "\n--- Device Connected --- \n");
    if (const DeviceGeneralInfo *info = m_library.getDeviceGeneralInf()) {
        logMessage(0, "\nDevice name : %s ", info->name.c_str());
        logMessage(0, "\nDevice type : %s ", info->type.c_str());
        logMessage(0, "\nDevice CPU  : %s \n", info->cpu.c_str());
    }

    // Without a preset package the user chooses only after connecting, so both cancel and refusal
    // disconnect before returning. A missing chooser counts as a cancel, and a cancel closes the
    // box at once.
    if (m_options.package.isEmpty()) {
        const QString package = m_choosePackage ? m_choosePackage() : QString();
        if (package.isEmpty()) {
            m_box.closeNow();
            m_library.disconnect();
            m_library.deleteInterfaceList();
            return Outcome::Cancelled;
        }
        if (!prepare(package, prepared)) {
            m_library.disconnect();
            m_library.deleteInterfaceList();
            m_box.addOkButton();
            return Outcome::PackageRefused;
        }
    }

    // Programs the decrypted file at the flash start; the verify option is passed as 1 or 0.
    if (m_library.downloadFile(prepared.widePath.data(), kFlashAddress, 0, m_options.verify ? 1 : 0, L"") != 0) {
        return fail(UpdateBox::Icon::Critical, QCoreApplication::translate("MainWindow", "Erro na atualização do Firmware - erro: Download File"),
                    Outcome::DownloadFailed);
    }

    uint8_t *data = nullptr;
    // A null buffer counts as a failure, as does a non-zero status.
    if (m_library.readMemory(kFlashAddress, &data, kReadBackBytes) != 0 || !data) {
        return fail(UpdateBox::Icon::Warning, QCoreApplication::translate("MainWindow", "Erro na atualização do Firmware - erro: Read Memory"),
                    Outcome::ReadMemoryFailed);
    }
    logReadBack(data);

    // Sets the brown-out level option byte to 1 before the option bytes are read for the log.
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

    // Starting the new firmware is the last step that can fail.
    if (m_library.execute(kFlashAddress) != 0) {
        return fail(UpdateBox::Icon::Critical, QCoreApplication::translate("MainWindow", "Erro na inicialização da aplicação - erro: Run Application"),
                    Outcome::RunFailed);
    }
    // The success path releases the device the same way fail does.
    m_flashTouched = m_library.flashTouched();
    m_library.disconnect();
    m_library.deleteInterfaceList();
    m_box.setText(QCoreApplication::translate("MainWindow", "Atualização concluída! Aguarde a inicialização e reinicie o instrumento para utilizar "
                     "normalmente"));
    m_box.addOkButton();
    return Outcome::Done;
}

// Prints the read-back as 32-bit words, four per row, each row led by its address: 64 bytes give
// 16 words in rows at 0x08000000, 0x08000010, 0x08000020 and 0x08000030.
void FirmwareUpdate::logReadBack(const uint8_t *data)
{
    logMessage(0, "\nReading 32-bit memory content\n");
    logMessage(0, "  Size          : %d Bytes\n", int(kReadBackBytes));
    logMessage(0, "  Address:      : 0x%08X\n", unsigned(kFlashAddress));
    for (uint32_t word = 0; word < kReadBackBytes / 4; ++word) {
        if (word % 4 == 0)
            logMessage(0, "\n0x%08X :", unsigned(kFlashAddress + word * 4));
        const uint8_t *b = data + word * 4;
        // Built byte by byte as little-endian, whatever the host's byte order or the buffer's
        // alignment. Bytes 00 10 02 20 give 0x20021000.
        const uint32_t value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        logMessage(1, " %08X ", unsigned(value));
    }
    logMessage(0, "\n");
}

void FirmwareUpdate::logOptionBytes(const OptionBytesDescription &description)
{
    int bank = 0;
    for (const OptionBank &b : description.banks) {
        // Banks are numbered by their position in the list, starting at 0.
        logMessage(0, "OPTION BYTES BANK: %d\n", bank++);
        for (const OptionCategory &category : b.categories) {
            logMessage(3, "\t%s\n", category.name.c_str());
            for (const OptionBitField &field : category.fields) {
                // Clearing bit 1 and testing what is left shows only fields with access 0 or 2.
                // For example, 2 is shown, while 3 and 6 are skipped.
                if ((field.access & ~2u) != 0)
                    continue;
                logMessage(0, "\t\t%s", field.name.c_str());
                logMessage(1, ": 0x%x\n", unsigned(field.value));
            }
        }
    }
}
