#pragma once
#include <QString>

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
// the new firmware. Every step is logged on the console (firmwarelog.h).
//
// Beyond the plain sequence: the device list is released on every path that
// ends after it was fetched; a package that does not decrypt is refused with
// the download failure before the device is touched; the decrypted
// output.hex is removed at the end, whatever the outcome.
class FirmwareUpdate
{
public:
    enum class Outcome {
        NoDevice,
        ConnectFailed,
        Cancelled,
        DownloadFailed,
        ReadMemoryFailed,
        OptionBytesFailed,
        OptionBytesInterfaceFailed,
        RunFailed,
        Done,
    };
    static constexpr uint32_t kFlashAddress = 0x08000000;
    static constexpr uint32_t kReadBackBytes = 64;

    // Returns the chosen package's path, or empty when the user cancels.
    using PackageChooser = std::function<QString()>;

    FirmwareUpdate(ProgrammingLibrary &library, UpdateBox &box, PackageChooser choosePackage);

    // The update itself, in the current directory (where output.hex goes).
    Outcome run();

    // What the menu action does: hand the library its loaders path, the
    // display callbacks and verbosity 1, make workingFolder (created when
    // missing) the current directory, run the update, and restore the
    // current directory.
    Outcome runInFolder(const QString &workingFolder);

private:
    Outcome fail(UpdateBox::Icon icon, const QString &text, Outcome outcome);
    void logReadBack(const uint8_t *data);
    void logOptionBytes(const OptionBytesDescription &description);

    ProgrammingLibrary &m_library;
    UpdateBox &m_box;
    PackageChooser m_choosePackage;
};
