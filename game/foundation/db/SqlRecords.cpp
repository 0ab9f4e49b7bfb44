/*
 * Turns entries of a server list into JSON records, each read together with its row of the game
 * database. The column readers test a position against the row before they touch it, so a builder
 * may read its columns without asking whether a row was found. joinById drives one prepared
 * statement over the whole list, while rowPerEntry opens one query and leaves the lookups to the
 * reader it is given.
 */
#include "game/foundation/db/SqlRecords.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "game/foundation/db/CipherDatabase.h"
#include "game/foundation/json/JsonValue.h"

namespace sqlrecords {

namespace {

// Positions count from 0: a row of 5 columns accepts 0 to 4.
bool hasColumn(const CipherStatement& st, int position) { return position >= 0 && position < st.columnCount(); }

}  // namespace

int entryInt(const nlohmann::json& entry, std::string_view key) { return ztJsonInt(ztJsonMember(entry, key)); }

std::string entryDecimal(const nlohmann::json& entry, std::string_view key) { return decimal(entryInt(entry, key)); }

void copyEntryObject(nlohmann::json& record, const nlohmann::json& entry, std::string_view key) {
    const nlohmann::json& value = ztJsonMember(entry, key);
    if (value.is_null()) {
        // Erasing by key throws on a value that is not an object, and a record nothing was written
        // to yet is null.
        if (record.is_object()) record.erase(std::string(key));
        return;
    }
    // Indexing turns a record that is still null into an object; an array here would throw.
    record[std::string(key)] = value;
}

int intAt(const CipherStatement& st, int position) { return hasColumn(st, position) ? st.intAt(position) : 0; }

std::string decimalAt(const CipherStatement& st, int position) { return decimal(intAt(st, position)); }

std::string textAt(const CipherStatement& st, int position) {
    return hasColumn(st, position) ? st.textAt(position) : std::string();
}

std::string realAt(const CipherStatement& st, int position) {
    return hasColumn(st, position) ? st.realTextAt(position) : fmt::format("{:f}", 0.0);
}

std::string decimal(int value) { return fmt::format("{}", value); }

bool stepForId(CipherStatement& st, int id) {
    // The reset comes first so that the step starts a new run for this id instead of going on with
    // the previous id's rows.
    st.reset();
    st.bind(1, id);
    return st.step();
}

int firstInt(CipherQuery& query, std::string_view sql, std::initializer_list<SqlValue> values) {
    if (!query) return 0;
    CipherStatement st = query.prepare(sql);
    st.bindValues(values);
    return st.step() ? st.intAt(0) : 0;
}

nlohmann::json joinById(CipherQuery& query, std::string_view sql, const nlohmann::json& list, std::string_view idKey,
                        const RecordBuilder& build) {
    nlohmann::json records = nlohmann::json::array();
    if (!query || !list.is_array()) return records;
    CipherStatement row = query.prepare(sql);
    // Without this check every entry would get a record made of defaults, where callers expect an
    // empty array.
    if (!row.isReady()) return records;
    for (const nlohmann::json& entry : list) {
        // The result is ignored so that records stay aligned with the list: ids 7, 8 and 9 with no
        // row for 8 still give three records.
        stepForId(row, entryInt(entry, idKey));
        records.push_back(build(entry, row));
    }
    return records;
}

nlohmann::json rowPerEntry(CipherDatabase& database, const nlohmann::json& list, const RowReader& read) {
    nlohmann::json records = nlohmann::json::array();
    if (!list.is_array()) return records;
    CipherQuery query(database);
    for (const nlohmann::json& entry : list) records.push_back(read(query, entry));
    return records;
}

CipherStatement& ReusedStatement::operator()() {
    if (statement_) {
        // The same object is handed out again, so read the previous row before the next call.
        statement_->reset();
    } else {
        statement_.emplace(query_.prepare(sql_));
    }
    return *statement_;
}

}  // namespace sqlrecords
