// devices, fw-update: the instrument's boot loader on the USB bus, through
// the code of the window's "Atualizar Instrumento" (FirmwareUpdate over the
// programming library).
#include "cli/command.h"
#include "cli/inputfile.h"
#include "cli/json.h"

#include "firmware/firmwarecipher.h"
#include "firmware/firmwarelog.h"
#include "firmware/firmwareupdate.h"
#include "firmware/packagefiles.h"
#include "firmware/programminglibrary.h"

#include <QFile>
#include <QTemporaryDir>

#include <vector>

namespace {

// --json is a plain flag; --device and --key each take a value.
const QCommandLineOption kJson(QStringLiteral("json"));
const QCommandLineOption kDevice(QStringLiteral("device"), QString(), QStringLiteral("INDEX"));
const QCommandLineOption kKey(QStringLiteral("key"), QString(), QStringLiteral("HEX"));
const QCommandLineOption kNoVerify(QStringLiteral("no-verify"));

// Zero-pads to four hex digits with upper-case digits and a lower-case prefix. Example: 0x11a
// gives "0x011a", toUpper gives "0X011A", and the replace gives "0x011A".
QString dfuVersion(uint16_t version)
{
    return QStringLiteral("0x%1").arg(version, 4, 16, QLatin1Char('0')).toUpper().replace(QLatin1String("0X"), QLatin1String("0x"));
}

// Copies each record out of the library's list before deleteInterfaceList is called, so nothing
// after that call reads from list. The "&& list" check stops a positive count with a null list
// from being read.
int runDevices(const QCommandLineParser &parser)
{
    const QString cmd = QStringLiteral("devices");
    if (!parser.positionalArguments().isEmpty())
        return usageError(cmd, QStringLiteral("takes no arguments"));
    ProgrammingLibrary &library = ProgrammingLibrary::current();
    DfuDeviceRecord *list = nullptr;
    const int count = library.getDfuDeviceList(&list);
    std::vector<DfuDeviceRecord> devices;
    for (int i = 0; i < count && list; ++i)
        devices.push_back(list[i]);
    library.deleteInterfaceList();

    QByteArray out;
    if (parser.isSet(kJson)) {
        out = "[";
        for (size_t i = 0; i < devices.size(); ++i) {
            const DfuDeviceRecord &d = devices[i];
            QStringList layouts;
            for (const std::string &l : d.layouts)
                layouts << jsonString(QString::fromStdString(l));
            // The first object follows "[\n  {" and every later one follows ",\n  {". An empty
            // list prints "[]" without the closing newline before the bracket.
            out += (i ? ",\n  {" : "\n  {");
            // The index is emitted as a JSON string, not a number, because usbIndex is text.
            out += QStringLiteral("\"index\": %1, \"serial\": %2, \"dfu_version\": %3, \"layouts\": [%4]}")
                       .arg(jsonString(QString::fromStdString(d.usbIndex)),
                            jsonString(QString::fromStdString(d.serialNumber)), jsonString(dfuVersion(d.dfuVersion)),
                            layouts.join(QLatin1String(", ")))
                       .toUtf8();
        }
        out += devices.empty() ? "]\n" : "\n]\n";
    } else {
        for (const DfuDeviceRecord &d : devices) {
            out += QStringLiteral("%1  serial %2  DFU %3\n")
                       .arg(QString::fromStdString(d.usbIndex), QString::fromStdString(d.serialNumber),
                            dfuVersion(d.dfuVersion))
                       .toUtf8();
            for (const std::string &l : d.layouts)
                out += "    " + QByteArray::fromStdString(l) + '\n';
        }
        // An empty list still exits with ExitOk. Only the text mode explains it on stderr; --json
        // prints just "[]".
        if (devices.empty())
            printError(cmd, QStringLiteral("no DFU device found (put the instrument in its update mode and plug it in)"));
    }
    printOut(out);
    return ExitOk;
}

// The update's debug lines (the Part's "Arquivo Download ..." and the like)
// are for dosedesk's debug log, not for a script's stderr; Qt's warnings and
// worse still show, and QT_LOGGING_RULES brings the rest back.
void quietDebug(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Warnings, critical and fatal messages always go to stderr. Debug and info lines appear only
    // when QT_LOGGING_RULES is set, whatever its value.
    if ((type != QtDebugMsg && type != QtInfoMsg) || qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
        fputs((message + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
}

// The box of the window has no place here: the command says what happened
// in its own words, on stderr, when the update ends.
class SilentBox : public UpdateBox
{
public:
    // Every override does nothing, so the update's dialog calls have no visible effect; runUpdate
    // reports the outcome itself after the update returns.
    void show(Icon, const QString &, const QString &) override {}
    void setIcon(Icon) override {}
    void setText(const QString &) override {}
    void addOkButton() override {}
    void closeNow() override {}
};

int runUpdate(const QCommandLineParser &parser)
{
    const QString cmd = QStringLiteral("fw-update");
    const QStringList args = parser.positionalArguments();
    if (args.size() != 1)
        return usageError(cmd, QStringLiteral("expects one PACKAGE"));
    FirmwareUpdate::Options options;
    // The path goes through nativeArgument and then decodeName, so a file name in the local 8-bit
    // encoding reaches the update as a QString.
    options.package = QFile::decodeName(nativeArgument(args[0]));
    options.deviceIndex = parser.value(kDevice);
    options.onlyDevice = true;
    options.verify = !parser.isSet(kNoVerify);
    // An invalid --key is rejected before anything else happens, with exit code 1.
    if (parser.isSet(kKey) && !PackageFiles::parseKey(parser.value(kKey), &options.key))
        return usageError(cmd, QStringLiteral("--key takes 1 to 16 hex digits, not %1").arg(parser.value(kKey)));
    // Without --device, deviceIndex stays empty and the update chooses the device itself. An
    // explicit empty value is refused instead of being treated as that case.
    if (parser.isSet(kDevice) && options.deviceIndex.isEmpty())
        return usageError(cmd, QStringLiteral("--device needs a USB index (see dosedesk-cli devices)"));

    // The decrypted image lives in a folder of this user's only, and goes.
    QTemporaryDir work;
    // If the working folder cannot be made, this returns ExitOutput before the package is opened
    // or the USB bus is touched.
    if (!work.isValid()) {
        printError(cmd, QStringLiteral("cannot make a working folder: %1").arg(work.errorString()));
        return ExitOutput;
    }
    FirmwareLog::setProgressLines(true);
    // The handler stays installed for the rest of the process; it is never restored here.
    qInstallMessageHandler(quietDebug);
    SilentBox box;
    FirmwareUpdate update(ProgrammingLibrary::current(), box, {}, options);
    const FirmwareUpdate::Outcome outcome = update.runInFolder(work.path());
    // Flushing stdout first puts the update's log ahead of the summary written to stderr below.
    fflush(stdout);

    using Outcome = FirmwareUpdate::Outcome;
    QString what;
    switch (outcome) {
    case Outcome::Done:
        fputs("dosedesk-cli fw-update: updated; the instrument starts its new firmware\n", stderr);
        return ExitOk;
    case Outcome::PackageRefused:
        printError(cmd, QStringLiteral("package refused, nothing was sent to the instrument: %1").arg(update.refusal()));
        return ExitInput;
    case Outcome::NoDevice:
        printError(cmd, QStringLiteral("no DFU device found (put the instrument in its update mode and plug it in)"));
        return ExitNoDevice;
    case Outcome::NoSuchDevice:
        printError(cmd, QStringLiteral("no DFU device at USB index %1 (see dosedesk-cli devices)").arg(options.deviceIndex));
        return ExitNoDevice;
    case Outcome::SeveralDevices:
        printError(cmd, QStringLiteral("more than one DFU device: name one with --device INDEX (see dosedesk-cli devices)"));
        return ExitNoDevice;
    case Outcome::Cancelled:
        // Returns ExitNoDevice only so that every enumerator is handled.
        return ExitNoDevice;  // no chooser here: not reached
    case Outcome::ConnectFailed: what = QStringLiteral("the device could not be connected or was refused"); break;
    case Outcome::DownloadFailed: what = QStringLiteral("programming failed"); break;
    case Outcome::ReadMemoryFailed: what = QStringLiteral("reading back the flash failed"); break;
    case Outcome::OptionBytesFailed:
    case Outcome::OptionBytesInterfaceFailed: what = QStringLiteral("the option bytes failed"); break;
    case Outcome::RunFailed: what = QStringLiteral("starting the new firmware failed"); break;
    }
    // If the flash was never touched, the message says nothing was erased, whatever the outcome.
    // Only DownloadFailed after touching the flash reports erased flash. Any other failure after
    // touching it, such as RunFailed, reports the image as programmed and verified.
    QString state;
    if (!update.flashTouched())
        state = QStringLiteral("nothing was erased: the instrument keeps its firmware");
    else if (outcome == Outcome::DownloadFailed)
        state = QStringLiteral("the flash was erased: the instrument has no working firmware until an update "
                               "completes; run fw-update again");
    else
        state = QStringLiteral("the new firmware is programmed and verified");
    printError(cmd, QStringLiteral("%1 (see the log above); %2").arg(what, state));
    // Every outcome from ConnectFailed to RunFailed ends here with ExitDeviceFailed.
    return ExitDeviceFailed;
}

void deviceOptions(QCommandLineParser &parser)
{
    parser.addOption(kJson);
}

void updateOptions(QCommandLineParser &parser)
{
    parser.addOptions({kDevice, kKey, kNoVerify});
}

} // namespace

// The help text says --json and gives "0x011A" as a dfu_version example; both must stay in step
// with runDevices and dfuVersion.
extern const Command devicesCommand = {
    "devices", "[--json]",
    "list the instruments in their update (DFU) mode",
    "Lists the DFU boot loaders of the instrument on the USB bus: the USB index\n"
    "(what fw-update --device takes), the serial number, the DFU version and the\n"
    "memory layouts each announces. Nothing is sent to them.\n"
    "  --json              an array of objects with the keys index, serial,\n"
    "                      dfu_version (e.g. \"0x011A\") and layouts\n",
    deviceOptions, runDevices};

// The exit codes in this help text must match the values runUpdate returns.
extern const Command fwUpdateCommand = {
    "fw-update", "PACKAGE [--device INDEX] [--key HEX] [--no-verify]",
    "update the instrument's firmware from a package",
    "Runs the update of dosedesk's \"Atualizar Instrumento\": decrypts and checks\n"
    "PACKAGE first (it must decrypt, hold Intel HEX whose vector table starts the\n"
    "instrument and lie in its flash), then connects to the instrument's boot\n"
    "loader, programs the image with verification, reads back its start, sets the\n"
    "brown-out level when it is not set yet, and starts the new firmware. The log\n"
    "goes to standard output (progress lines when it is not a terminal).\n"
    "  --device INDEX      the USB index of the instrument (dosedesk-cli devices);\n"
    "                      needed when more than one is plugged in\n"
    "  --key HEX           the package key (default: this dosedesk's)\n"
    "  --no-verify         do not read the image back after programming\n"
    "Exit codes: 0 updated; 1 usage; 2 a bad package (nothing was sent to the\n"
    "instrument); 6 no device, more than one without --device, or none at INDEX;\n"
    "7 the device failed or was refused (the message says whether anything was\n"
    "erased).\n",
    updateOptions, runUpdate};
