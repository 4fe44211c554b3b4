// fw-pack, fw-unpack, fw-info: firmware packages (*.tervanis), with the
// cipher and the Intel HEX reader of the update.
#include "cli/command.h"
#include "cli/inputfile.h"

#include "firmware/firmwarecipher.h"
#include "firmware/packagefiles.h"

#include <QFile>

namespace {

const QCommandLineOption kKey(QStringLiteral("key"), QString(), QStringLiteral("HEX"));
// The value name lists the three choices that runPack accepts for --check.
const QCommandLineOption kCheck(QStringLiteral("check"), QString(), QStringLiteral("crc16|sha1|none"));
const QCommandLineOption kCompress(QStringLiteral("compress"));
const QCommandLineOption kNoCompress(QStringLiteral("no-compress"));

// Used by fw-unpack and fw-info, which take only --key; packOptions adds the other options for
// fw-pack.
void keyOption(QCommandLineParser &parser)
{
    parser.addOption(kKey);
}

void packOptions(QCommandLineParser &parser)
{
    parser.addOptions({kKey, kCheck, kCompress, kNoCompress});
}

// The paths as the user gave them, whatever their encoding.
QString pathArgument(const QString &argument)
{
    // Passes the argument through its native bytes and QFile::decodeName, rather than using the
    // parser's text as it stands.
    return QFile::decodeName(nativeArgument(argument));
}

// --key or the build's key; false (after the message) on a bad value.
bool keyFrom(const QCommandLineParser &parser, const QString &cmd, quint64 *key)
{
    *key = firmwareBuildKey();
    // The build's key is stored first, so it is the one used when --key is unset. A bad --key
    // prints its usage message here; the return value of usageError is dropped, so each caller
    // returns ExitUsage itself.
    if (parser.isSet(kKey) && !PackageFiles::parseKey(parser.value(kKey), key)) {
        usageError(cmd, QStringLiteral("--key takes 1 to 16 hex digits, not %1").arg(parser.value(kKey)));
        return false;
    }
    return true;
}

int exitCode(const PackageFiles::Result &r)
{
    // The three known failures map to exit codes; any other value of failure falls through to
    // ExitInput below.
    switch (r.failure) {
    case PackageFiles::Ok: return ExitOk;
    case PackageFiles::BadInput: return ExitInput;
    case PackageFiles::CannotWrite: return ExitOutput;
    }
    return ExitInput;
}

int finish(const QString &cmd, const PackageFiles::Result &r)
{
    // A warning is printed even when the operation succeeds, prefixed with "warning: "; the
    // message is printed only on failure.
    if (!r.warning.isEmpty())
        printError(cmd, QStringLiteral("warning: ") + r.warning);
    if (r.failure != PackageFiles::Ok)
        printError(cmd, r.message);
    return exitCode(r);
}

int runPack(const QCommandLineParser &parser)
{
    const QString cmd = QStringLiteral("fw-pack");
    const QStringList args = parser.positionalArguments();
    if (args.size() != 2)
        return usageError(cmd, QStringLiteral("expects IN.hex and OUT.tervanis"));
    quint64 key = 0;
    if (!keyFrom(parser, cmd, &key))
        return ExitUsage;
    // crc16 is the default check, and "none" passes 0 as the check.
    int check = FirmwareCipher::Checksum16;
    if (parser.isSet(kCheck)) {
        const QString c = parser.value(kCheck);
        if (c == QLatin1String("crc16"))
            check = FirmwareCipher::Checksum16;
        else if (c == QLatin1String("sha1"))
            check = FirmwareCipher::Sha1Digest;
        else if (c == QLatin1String("none"))
            check = 0;
        else
            return usageError(cmd, QStringLiteral("--check is crc16, sha1 or none, not %1").arg(c));
    }
    // The two flags are refused together. Otherwise compression is on unless --no-compress is
    // given, so --compress alone changes nothing.
    if (parser.isSet(kCompress) && parser.isSet(kNoCompress))
        return usageError(cmd, QStringLiteral("--compress and --no-compress together"));
    // Both paths go through pathArgument; which one is read and which one is written is up to
    // PackageFiles::pack.
    return finish(cmd, PackageFiles::pack(pathArgument(args[0]), pathArgument(args[1]), key, check,
                                          !parser.isSet(kNoCompress)));
}

int runUnpack(const QCommandLineParser &parser)
{
    const QString cmd = QStringLiteral("fw-unpack");
    const QStringList args = parser.positionalArguments();
    if (args.size() != 2)
        return usageError(cmd, QStringLiteral("expects IN.tervanis and OUT.hex"));
    quint64 key = 0;
    if (!keyFrom(parser, cmd, &key))
        return ExitUsage;
    return finish(cmd, PackageFiles::unpack(pathArgument(args[0]), pathArgument(args[1]), key));
}

int runInfo(const QCommandLineParser &parser)
{
    const QString cmd = QStringLiteral("fw-info");
    const QStringList args = parser.positionalArguments();
    if (args.size() != 1)
        return usageError(cmd, QStringLiteral("expects one IN.tervanis"));
    quint64 key = 0;
    if (!keyFrom(parser, cmd, &key))
        return ExitUsage;
    // The key is checked before the package is opened, so a bad --key is reported even when the
    // file is missing.
    const PackageFiles::Result r = PackageFiles::info(pathArgument(args[0]), key);
    // What could be told goes to standard output, even about a bad package;
    // a file that could not be read gets the message alone.
    if (r.message.startsWith(QLatin1String("package:")))
        printOut(r.message.toUtf8());
    else
        printError(cmd, r.message);
    // The exit code comes from failure whichever stream the message went to, so a report printed
    // to standard output can still end with ExitInput.
    return exitCode(r);
}

} // namespace

extern const Command fwPackCommand = {
    "fw-pack", "IN.hex OUT.tervanis",
    "make a firmware package from an Intel HEX file",
    "Enciphers IN.hex into the package OUT.tervanis that dosedesk's \"Atualizar\n"
    "Instrumento\" decrypts. IN.hex must be a valid Intel HEX file (records 00, 01,\n"
    "02, 04, 05, every checksum right, no overlapping data). OUT.tervanis is\n"
    "written whole or not at all.\n"
    "  --key HEX           the 64-bit key, 1 to 16 hex digits (default: the key\n"
    "                      this dosedesk was built with)\n"
    "  --check KIND        crc16 (default), sha1 or none\n"
    "  --compress          compress the text (default); --no-compress does not\n",
    packOptions, runPack};

extern const Command fwUnpackCommand = {
    "fw-unpack", "IN.tervanis OUT.hex",
    "decrypt a firmware package into its Intel HEX file",
    "Writes the Intel HEX text of the package IN.tervanis to OUT.hex, whole or\n"
    "not at all. A package that does not decrypt (no key, unknown version,\n"
    "integrity check failed, not Base64, too short) is refused with exit code 2\n"
    "and its cause; OUT.hex is then left as it was.\n"
    "  --key HEX           the key (default: this dosedesk's)\n",
    keyOption, runUnpack};

extern const Command fwInfoCommand = {
    "fw-info", "IN.tervanis",
    "tell what a firmware package holds",
    "Prints the package's version, flags and sizes, whether its integrity check\n"
    "passes, and the address ranges of its Intel HEX image. Exit code 2 when the\n"
    "package does not decrypt or its text is not a valid image.\n"
    "  --key HEX           the key (default: this dosedesk's)\n",
    keyOption, runInfo};
