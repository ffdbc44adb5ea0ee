#pragma once
// The bus monitor's record table: one record for each channel of each
// instrument of the ID string and one for each efficiency ratio, rebuilt from
// what the instruments report and from the graph settings in the store. A
// plain model: the instruments are asked through the caller's query
// function, the window puts the records on screen.
#include "busmon/demobuszor_bas.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace demobuszor_bas {

class RecordTable {
public:
    // Sends a command to the instrument with the ID letter; the reply, "" when none came.
    using Query = std::function<QString(const QString& command, const QString& id)>;

    struct RebuildResult {
        // The second "UN" reply of every channel record, for its unit label.
        std::vector<QString> unit_labels;
        // Stored efficiency settings that were not five fields; each was
        // replaced by its default in the store.
        QStringList unparsable;
    };

    // Index 3i + c - 1 is channel c of the instrument at position i; the
    // efficiency records follow from 3n.
    std::vector<ChannelRecord> records;

    const QString& id_string() const { return id_string_; }
    int instrument_count() const { return static_cast<int>(id_string_.size()); }
    int eff_count() const { return eff_count_; }

    // Rebuilds every record from the ID string: four queries a channel ("UN",
    // "FS", "TY", "UN"), then the stored graph settings of each record (a
    // missing key gets the record's default); stores the ID string last.
    RebuildResult rebuild(const QString& id_string, bool show_eff, const Query& query);

private:
    QString id_string_;
    int eff_count_ = 0;
};

// The graph settings of a record, read with its default written back when
// the key is missing.
QString read_graph_settings(const ChannelRecord& record);
void store_graph_settings(const ChannelRecord& record);

} // namespace demobuszor_bas
