#include "app/workspace.h"

namespace jpkwb {

Workspace::Workspace()
    : m_separator(m_settings.find(u"cb_separator_ItemIndex")), m_decimal(m_settings.find(u"cb_koma_ItemIndex")),
      m_dateLayout(m_settings.find(u"cb_data_ItemIndex")) {
    NewStatementTable(m_wb, m_rows);
    SaveWB = false;
    NewHeaderTable(m_nag);
    SaveNAG = false;
    NewSubstitutionTable(m_def);
    SaveDEF = false;
}

QChar Workspace::ImportSeparator() const {
    switch (m_separator->itemIndex()) {
    case 0:
        return u'\t';
    case 1:
        return u'|';
    case 2:
        return u';';
    case 3:
        return u',';
    default:
        return QChar(u'\0');
    }
}

QChar Workspace::ImportDecimalSeparator() const {
    return m_decimal->itemIndex() == 0 ? u',' : u'.';
}

int Workspace::ImportDateLayout() const {
    return m_dateLayout->itemIndex();
}

ConnectionTable& Workspace::table(TableId id) {
    switch (id) {
    case TableId::NAG:
        return m_nag;
    case TableId::WB:
        return m_wb;
    case TableId::DEF:
        break;
    }
    return m_def;
}

const ConnectionTable& Workspace::table(TableId id) const { return const_cast<Workspace*>(this)->table(id); }

bool& Workspace::changeFlag(TableId id) {
    switch (id) {
    case TableId::NAG:
        return SaveNAG;
    case TableId::WB:
        return SaveWB;
    case TableId::DEF:
        break;
    }
    return SaveDEF;
}

void Workspace::tableKeyPressed(TableId id, QChar ch) {
    bool& flag = changeFlag(id);
    if (!flag)
        flag = IsTableEditChar(ch);
}

void Workspace::resetTable(TableId id) {
    switch (id) {
    case TableId::NAG:
        NewHeaderTable(m_nag);
        break;
    case TableId::WB:
        NewStatementTable(m_wb, m_rows);
        break;
    case TableId::DEF:
        NewSubstitutionTable(m_def);
        break;
    }
}

void Workspace::loadTable(TableId id, const QString& path) {
    table(id).loadFromFile(path); // reads the whole file before touching the table
    changeFlag(id) = true;
}

void Workspace::saveTable(TableId id, const QString& path) const {
    table(id).saveToFile(path);
}

} // namespace jpkwb
