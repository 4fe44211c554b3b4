#include "cli/command.h"

extern const Command dumpCommand;
extern const Command configCommand;
extern const Command fixtureCommand;

const QList<const Command *> &commands()
{
    static const QList<const Command *> all = {
        &dumpCommand,
        &configCommand,
        &fixtureCommand,
    };
    return all;
}
