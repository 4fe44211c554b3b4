// The firmware log: the three display callbacks and logMessage, on a
// terminal (ANSI colours, "▒"/"█", the percentage redrawn in place) and off
// one (plain text).
#include "firmware/firmwarelog.h"
#include "logcapture.h"

#include <QTest>


namespace {

// The cell drawn for a part of the bar not yet done; on a terminal the whole bar of 50 is drawn in
// these first and then overwritten.
const QString kTodo = QString::fromUtf8("\u2592");
// The cell drawn for a part that is done; off a terminal only these are written, 50 of them for a
// full bar.
const QString kDone = QString::fromUtf8("\u2588");

} // namespace

class FirmwareLogTest : public QObject
{
    Q_OBJECT

private slots:
    // Tests change the verbosity, so each one starts again from 1, the level at which the bar is
    // drawn.
    void init() { FirmwareLog::setVerbosity(1); }

    void progressBarOnATerminal()
    {
        // With true the capture takes the terminal form, with colour codes and the bar redrawn in
        // place; with false it takes plain text.
        LogCapture c(true);
        FirmwareLog::initProgressBar();
        QCOMPARE(FirmwareLog::barPosition(), 0);
        // 1 of 3 gives 50 × 1 / 3 = 16.67 cells, cut down to 16, and 33 percent.
        FirmwareLog::loadBar(1, 3);   // a third: 16 cells, 33 %
        FirmwareLog::loadBar(2, 3);
        // The done count is capped at the total, so this draws the last 17 cells (33 + 17 = 50)
        // and 100 percent.
        FirmwareLog::loadBar(5, 3);   // over the total counts as done
        QCOMPARE(FirmwareLog::barPosition(), 50);
        const QString out = c.text();
        // After each step the cursor goes back over the cells still to do plus the percentage: 34
        // + 4 = 38, then 17 + 4 = 21, then 0 + 5 = 5. This puts it at the first cell not yet done,
        // ready for the next call.
        const QString expected = "\033[0;37m" + kTodo.repeated(50) + "\0337 0%\033[0;96m\r"
                                 + "\033[0;32m" + kDone.repeated(16) + "\0338 33%\033[38D"
                                 + "\033[0;32m" + kDone.repeated(17) + "\0338 66%\033[21D"
                                 + "\033[0;32m" + kDone.repeated(17) + "\0338 100%\033[5D";
        QCOMPARE(out, expected);
    }

    void loadBarThatDrawsNothing_data()
    {
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("verbosity");
        QTest::newRow("total 0") << 5 << 0 << 1;
        // 50 × 1 / 51 is just under one cell, so nothing new is drawn.
        QTest::newRow("rounds to 0 cells") << 1 << 51 << 1;
        // Only verbosity 1 draws the bar; these two rows show that 2 and 0 draw nothing.
        QTest::newRow("verbosity 2") << 1 << 2 << 2;
        QTest::newRow("verbosity 0") << 1 << 2 << 0;
    }
    void loadBarThatDrawsNothing()
    {
        QFETCH(int, done);
        QFETCH(int, total);
        QFETCH(int, verbosity);
        LogCapture c(true);
        FirmwareLog::initProgressBar();
        // initProgressBar writes the empty bar itself, so only what loadBar adds after that is
        // compared.
        const QString afterInit = c.text();
        FirmwareLog::setVerbosity(verbosity);
        FirmwareLog::loadBar(done, total);
        QCOMPARE(c.text(), afterInit);
        QCOMPARE(FirmwareLog::barPosition(), 0);
    }

    void messagesTakeTheirTypesColourAndGate()
    {
        LogCapture c(true);
        FirmwareLog::displayMessage(5, L"red");
        FirmwareLog::displayMessage(10, L"yellow \u00e9");
        FirmwareLog::displayMessage(9, L"white");
        // Type 7 is shown only from verbosity 2 on, as the plain part below shows.
        FirmwareLog::displayMessage(7, L"hidden at verbosity 1");
        FirmwareLog::displayMessage(6, L"cyan");
        // Each message is its colour code, the text, a newline, then the reset code. The wide
        // text's é reaches the log as UTF-8.
        QCOMPARE(c.text(), QString::fromUtf8("\033[0;31mred\n\033[0m\033[0;93myellow é\n\033[0m"
                                             "\033[0;97mwhite\n\033[0m\033[0;36mcyan\n\033[0m"));

        LogCapture plain(false);
        FirmwareLog::setVerbosity(3);
        FirmwareLog::displayMessage(8, L"verbose");
        FirmwareLog::setVerbosity(2);
        FirmwareLog::displayMessage(8, L"not at 2");
        FirmwareLog::displayMessage(7, L"at 2");
        FirmwareLog::setVerbosity(0);
        FirmwareLog::displayMessage(6, L"not at 0");
        // Unlike the display callbacks, logMessage adds no newline, so the expected text ends
        // without one.
        logMessage(8, "own log %d", 8);  // the application's own log has no gate
        QCOMPARE(plain.text(), QString("verbose\nat 2\nown log 8"));
    }

    void offATerminalThereAreNoEscapeCodes()
    {
        LogCapture c(false);
        logMessage(3, "\n+++ title +++\n");
        FirmwareLog::initProgressBar();
        for (int i = 1; i <= 10; ++i)
            FirmwareLog::loadBar(i, 10);
        FirmwareLog::displayMessage(2, L"done");
        const QString out = c.text();
        QVERIFY(!out.contains(QChar(0x1B)));
        // Off a terminal the empty bar and the percentages along the way are not written. The ten
        // steps of 5 cells each add up to 50 done cells, then " 100%" and a newline.
        QCOMPARE(out, "\n+++ title +++\n" + kDone.repeated(50) + " 100%\ndone\n");
    }

    void logMessageIsCutAt259Characters()
    {
        LogCapture c(false);
        const QByteArray longText(300, 'x');
        logMessage(0, "%s", longText.constData());
        // Of the 300 characters only the first 259 reach the log.
        QCOMPARE(c.text(), QString(259, 'x'));
    }
};

QTEST_GUILESS_MAIN(FirmwareLogTest)
#include "tst_firmwarelog.moc"
