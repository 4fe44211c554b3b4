#include "cli/command.h"

extern const Command dumpCommand;
extern const Command configCommand;
extern const Command fixtureCommand;
extern const Command chartCommand;
extern const Command csvCommand;

const QList<const Command *> &commands()
{
    static const QList<const Command *> all = {
        &dumpCommand,
        &configCommand,
        &fixtureCommand,
        &chartCommand,
        &csvCommand,
    };
    return all;
}
