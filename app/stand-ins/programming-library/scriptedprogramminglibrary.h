#pragma once
// Stands in for the device-programming library in tests of the firmware
// update: records every call with its arguments, in order, and answers from
// a script (device records, results per call, the read-back bytes, the
// option-byte description). It also reports through the display callbacks
// the way a library does: a progress bar and messages during downloadFile.
#include "firmware/programminglibrary.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <vector>

class ScriptedProgrammingLibrary : public ProgrammingLibrary
{
public:
    // The script.
    std::vector<DfuDeviceRecord> devices;
    int connectResult = 0;
    DeviceGeneralInfo info{"Halvex32", "MCU", "Cortex-M7"};
    int downloadResult = 0;
    int readResult = 0;
    std::vector<uint8_t> memory = std::vector<uint8_t>(64, 0);
    int optionBytesResult = 0;
    bool optionInterfaceFails = false;
    OptionBytesDescription optionBytes;
    int executeResult = 0;
    bool downloadTouchesFlash = true;  // whether downloadFile, called, erases or writes (even when it fails)

    // What happened.
    QStringList calls;           // "name(arguments)"
    QString downloadedText;      // content of the file downloadFile got, read during the call
    DisplayCallbacks callbacks;
    DeviceMap deviceMap;  // the last one set (not among calls, which follow the update's sequence)
    bool touched = false;

    void setLoadersPath(const char *path) override { calls << QStringLiteral("setLoadersPath(%1)").arg(path); }
    void setDisplayCallbacks(const DisplayCallbacks &c) override
    {
        callbacks = c;
        calls << QStringLiteral("setDisplayCallbacks");
    }
    void setVerbosityLevel(int level) override { calls << QStringLiteral("setVerbosityLevel(%1)").arg(level); }
    int getDfuDeviceList(DfuDeviceRecord **list) override
    {
        calls << QStringLiteral("getDfuDeviceList");
        *list = devices.empty() ? nullptr : devices.data();
        return int(devices.size());
    }
    int connectDfuBootloader(const char *usbIndex) override
    {
        calls << QStringLiteral("connectDfuBootloader(%1)").arg(usbIndex);
        touched = false;
        return connectResult;
    }
    const DeviceGeneralInfo *getDeviceGeneralInf() override
    {
        calls << QStringLiteral("getDeviceGeneralInf");
        return &info;
    }
    int downloadFile(const wchar_t *filePath, uint32_t address, uint32_t skipErase, uint32_t verify,
                     const wchar_t *binaryPath) override
    {
        const QString path = QString::fromWCharArray(filePath);
        calls << QStringLiteral("downloadFile(%1,0x%2,%3,%4,\"%5\")")
                     .arg(path)
                     .arg(address, 8, 16, QLatin1Char('0'))
                     .arg(skipErase)
                     .arg(verify)
                     .arg(QString::fromWCharArray(binaryPath));
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            downloadedText = QString::fromUtf8(f.readAll());
        touched = downloadTouchesFlash;
        if (callbacks.initProgressBar)
            callbacks.initProgressBar();
        if (callbacks.logMessage)
            callbacks.logMessage(1, L"Download in Progress:");
        if (callbacks.loadBar)
            callbacks.loadBar(1, 1);
        return downloadResult;
    }
    int readMemory(uint32_t address, uint8_t **data, uint32_t size) override
    {
        calls << QStringLiteral("readMemory(0x%1,%2)").arg(address, 8, 16, QLatin1Char('0')).arg(size);
        memory.resize(size);
        *data = readResult == 0 ? memory.data() : nullptr;
        return readResult;
    }
    int sendOptionBytesCmd(const char *command) override
    {
        calls << QStringLiteral("sendOptionBytesCmd(%1)").arg(command);
        return optionBytesResult;
    }
    const OptionBytesDescription *initOptionBytesInterface() override
    {
        calls << QStringLiteral("initOptionBytesInterface");
        return optionInterfaceFails ? nullptr : &optionBytes;
    }
    int execute(uint32_t address) override
    {
        calls << QStringLiteral("execute(0x%1)").arg(address, 8, 16, QLatin1Char('0'));
        return executeResult;
    }
    void disconnect() override { calls << QStringLiteral("disconnect"); }
    void setDeviceMap(const DeviceMap &map) override { deviceMap = map; }
    bool flashTouched() const override { return touched; }
    void deleteInterfaceList() override { calls << QStringLiteral("deleteInterfaceList"); }
};
