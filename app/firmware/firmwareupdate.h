#pragma once
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <functional>

class ProgrammingLibrary;
struct OptionBytesDescription;

// The message box that accompanies a firmware update. The widget version
// lives with the main window; tests record what it is told.
class UpdateBox
{
public:
    enum class Icon { Information, Warning, Critical };
    virtual ~UpdateBox() = default;

    // Shows the box without waiting: no parent, no buttons, a title bar
    // without a close button, deleted when closed. It has painted once when
    // this returns, before the programming library blocks the event loop.
    virtual void show(Icon icon, const QString &title, const QString &text) = 0;
    virtual void setIcon(Icon icon) = 0;
    virtual void setText(const QString &text) = 0;
    // The box then stays until the user presses OK.
    virtual void addOkButton() = 0;
    // Adds an OK button and clicks it at once: the box closes and goes away.
    virtual void closeNow() = 0;
};

// The firmware update: find the instrument's boot loader, connect, let the
// user choose a package, decrypt it, program it with verification, read back
// the first 64 bytes, set the brown-out level, log the option bytes and start
// the new firmware. Every step is logged on the console (firmwarelog.h). The
// window's "Atualizar Instrumento" and `dosedesk-cli fw-update` run it.
//
// Beyond the plain sequence, nothing is erased unless every check that can
// fail has passed: the package decrypts (read as a regular file of at most
// 64 MiB, inflated to at most its declared size), its image starts the
// instrument (a vector table at the flash start) and lies in its flash; the
// device announces the instrument's memory map and can both download and
// upload (the programmer refuses it at connection otherwise). The device list
// is released on every path that ends after it was fetched; the decrypted
// output.hex is removed at the end, whatever the outcome.
class FirmwareUpdate
{
public:
    enum class Outcome {
        NoDevice,
        NoSuchDevice,    // nothing at the USB index asked for
        SeveralDevices,  // more than one, and none named
        ConnectFailed,   // connection failed or the device was refused
        Cancelled,
        PackageRefused,  // does not decrypt, or its image would not start the instrument
        DownloadFailed,
        ReadMemoryFailed,
        OptionBytesFailed,
        OptionBytesInterfaceFailed,
        RunFailed,
        Done,
    };
    static constexpr uint32_t kFlashAddress = 0x08000000;
    static constexpr uint32_t kReadBackBytes = 64;

    struct Options
    {
        // A package chosen beforehand (the command line): decrypted and
        // checked before the bus is looked at, and the chooser is not asked.
        QString package;
        // The device's USB index; empty: the first listed, or with
        // onlyDevice the one device present.
        QString deviceIndex;
        bool onlyDevice = false;
        quint64 key;  // default: the build's
        bool verify = true;
        Options();
    };

    // Returns the chosen package's path, or empty when the user cancels.
    using PackageChooser = std::function<QString()>;

    FirmwareUpdate(ProgrammingLibrary &library, UpdateBox &box, PackageChooser choosePackage,
                   Options options = Options());

    // The update itself, in the current directory (where output.hex goes).
    Outcome run();

    // What the menu action does: hand the library its loaders path, the
    // display callbacks and verbosity 1, make workingFolder (created when
    // missing) the current directory, run the update, and restore the
    // current directory.
    Outcome runInFolder(const QString &workingFolder);

    // After run(): whether the device's flash was erased or written (an
    // update that failed after that may have left it without firmware), and
    // why a package was refused (English).
    bool flashTouched() const { return m_flashTouched; }
    QString refusal() const { return m_refusal; }

private:
    struct Prepared;
    Outcome fail(UpdateBox::Icon icon, const QString &text, Outcome outcome);
    // Decrypts the package into output.hex and checks its image; false after
    // showing why in the box.
    bool prepare(const QString &package, Prepared &prepared);
    void logReadBack(const uint8_t *data);
    void logOptionBytes(const OptionBytesDescription &description);

    ProgrammingLibrary &m_library;
    UpdateBox &m_box;
    PackageChooser m_choosePackage;
    Options m_options;
    bool m_flashTouched = false;
    QString m_refusal;
};
