#pragma once
// Instruments that answer the record table's queries from a table, without a
// line, and log what was asked: "UN" lb, "FS" 10000 and "TY" DCSB unless the
// table says otherwise.
#include "busmon/record_table.h"

#include <QMap>
#include <QStringList>

namespace bustest {

struct FakeLine {
    QStringList asked;
    QMap<QString, QString> replies; // "<id><command>" -> reply; default below
    QString operator()(const QString& command, const QString& id) {
        asked << id + command;
        const QString key = id + command;
        if (replies.contains(key)) return replies[key];
        if (command.startsWith("UN")) return "lb";
        if (command.startsWith("FS")) return "10000";
        if (command.startsWith("TY")) return "DCSB";
        return QString();
    }
};

inline demobuszor_bas::RecordTable::RebuildResult
rebuild(demobuszor_bas::RecordTable& t, const QString& ids, bool eff, FakeLine& line) {
    return t.rebuild(ids, eff, [&](const QString& c, const QString& id) { return line(c, id); });
}

} // namespace bustest
