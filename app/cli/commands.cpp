/*
 * Gathers the Command objects that the command source files define into the one list that
 * commands() returns, in the order the help shows them. Each object is declared extern here and
 * defined in its own file, so a new command needs one declaration and one entry in the list below.
 */
#include "cli/command.h"

extern const Command dumpCommand;
extern const Command configCommand;
extern const Command fixtureCommand;
extern const Command fwPackCommand;
extern const Command fwUnpackCommand;
extern const Command fwInfoCommand;
extern const Command devicesCommand;
extern const Command fwUpdateCommand;
extern const Command chartCommand;
extern const Command csvCommand;
extern const Command reportCommand;
extern const Command listCommand;
extern const Command identifyCommand;
extern const Command verifyCommand;

const QList<const Command *> &commands()
{
    // Built on the first call and then returned by reference. It holds only the addresses of the
    // objects, so it does not depend on the order in which the other files' objects are
    // initialised.
    static const QList<const Command *> all = {
        &dumpCommand,
        &configCommand,
        &fixtureCommand,
        &fwPackCommand,
        &fwUnpackCommand,
        &fwInfoCommand,
        &devicesCommand,
        &fwUpdateCommand,
        &chartCommand,
        &csvCommand,
        &reportCommand,
        &listCommand,
        &identifyCommand,
        &verifyCommand,
    };
    return all;
}
