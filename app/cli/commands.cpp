#include "cli/command.h"

extern const Command dumpCommand;
extern const Command configCommand;
extern const Command fixtureCommand;
extern const Command fwPackCommand;
extern const Command fwUnpackCommand;
extern const Command fwInfoCommand;

const QList<const Command *> &commands()
{
    static const QList<const Command *> all = {
        &dumpCommand,
        &configCommand,
        &fixtureCommand,
        &fwPackCommand,
        &fwUnpackCommand,
        &fwInfoCommand,
    };
    return all;
}
