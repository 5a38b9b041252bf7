/*
 * Keeps a model record in two places: plain member fields, and the keyed store inherited from
 * QDataStorage. Setters of plain fields call modelwrites::note() and then assign, even when the
 * value is unchanged. The keyed setters write to the store first and then pass through
 * checkKeyWritten, which refreshes the atomic copy of the check state and calls the keyWritten
 * hook for subclasses. Reading the check state uses that copy and does not touch the store.
 */
#include "widgets/IBaseChunk.h"
#include "widgets/QWriteCount.h"

#include <QMutex>

namespace {
// Literal keys: reading or storing one allocates nothing, and every item
// checks its keys on each edit.
QByteArray checkKey() { return QByteArrayLiteral("Item_check_key"); }
QByteArray dateKey() { return QByteArrayLiteral("CHUNK_DATE_KEY"); }
} // namespace

// The setInt call seeds the check state's key with 0. During construction virtual calls stop at
// this class, so a subclass's setInt or keyWritten does not run for it.
IBaseChunk::IBaseChunk(bool locked)
{
    if (locked) {
        modelwrites::note();
        m_mutex = new QMutex;
    }
    setInt(checkKey(), 0);
}

IBaseChunk::~IBaseChunk()
{
    // A view that keeps what it drew of records by address must not look at this one again.
    modelwrites::note();
    delete m_mutex;
    // Only the map's values are deleted; its keys are pointers to controls that the record does
    // not own.
    if (m_userMap) {
        qDeleteAll(*m_userMap);
        delete m_userMap;
    }
}

// Reads the value back from the store instead of taking it as an argument, so one path serves all
// five value types. The copy is refreshed before the hook runs, so an override of keyWritten
// already sees the new check state. Relaxed order gives other threads a whole old or new number,
// but promises nothing about the other fields.
void IBaseChunk::checkKeyWritten(const QByteArray &key)
{
    if (key == checkKey())
        m_checkState.store(QDataStorage::getInt(key), std::memory_order_relaxed);
    keyWritten(key);
}

// Does nothing, so an override need not call it.
void IBaseChunk::keyWritten(const QByteArray &) {}

void IBaseChunk::setString(QByteArray key, QByteArray text)
{
    // The qualified call reaches the base store; unqualified it would call this setter again
    // without end. The store must be written before checkKeyWritten, which reads it back. The
    // other four setters follow the same pattern.
    QDataStorage::setString(key, text);
    checkKeyWritten(key);
}

void IBaseChunk::setInt(QByteArray key, int value)
{
    QDataStorage::setInt(key, value);
    checkKeyWritten(key);
}

void IBaseChunk::setInt64(QByteArray key, qint64 value)
{
    QDataStorage::setInt64(key, value);
    checkKeyWritten(key);
}

void IBaseChunk::setBool(QByteArray key, bool value)
{
    QDataStorage::setBool(key, value);
    checkKeyWritten(key);
}

void IBaseChunk::setDouble(QByteArray key, double value)
{
    QDataStorage::setDouble(key, value);
    checkKeyWritten(key);
}

// A record type with a store of its own gets the state through its own setter; the number is kept here either way.
void IBaseChunk::setCheckState(int state)
{
    // With this class's own setInt the number is already up to date after this call. The store
    // below matters when an override of setInt does not pass through checkKeyWritten.
    setInt(checkKey(), state);
    m_checkState.store(state, std::memory_order_relaxed);
}

int IBaseChunk::checkState() const { return m_checkState.load(std::memory_order_relaxed); }
void IBaseChunk::setCheckable(bool on) { modelwrites::note(); m_checkable = on; }
bool IBaseChunk::isCheckable() const { return m_checkable; }
void IBaseChunk::setName(QByteArray name) { modelwrites::note(); m_name = name; }
QByteArray IBaseChunk::name() const { return m_name; }
void IBaseChunk::setIndex(int index) { modelwrites::note(); m_index = index; }
int IBaseChunk::index() const { return m_index; }
void IBaseChunk::setAuxValue(int value) { modelwrites::note(); m_auxValue = value; }
int IBaseChunk::auxValue() const { return m_auxValue; }
// The date lives in the keyed store, so setting it also reaches keyWritten, with the date key.
void IBaseChunk::setDate(QByteArray date) { setString(dateKey(), date); }
QByteArray IBaseChunk::date() const { return getString(dateKey()); }
void IBaseChunk::setTextA(QByteArray text) { modelwrites::note(); m_textA = text; }
QByteArray IBaseChunk::textA() const { return m_textA; }
void IBaseChunk::setTextB(QByteArray text) { modelwrites::note(); m_textB = text; }
QByteArray IBaseChunk::textB() const { return m_textB; }
void IBaseChunk::setUserFlag(bool on) { modelwrites::note(); m_userFlag = on; }
bool IBaseChunk::userFlag() const { return m_userFlag; }
void IBaseChunk::setTag(QByteArray tag) { modelwrites::note(); m_tag = tag; }
QByteArray IBaseChunk::tag() const { return m_tag; }
void IBaseChunk::setTextC(QByteArray text) { modelwrites::note(); m_textC = text; }
QByteArray IBaseChunk::textC() const { return m_textC; }
void IBaseChunk::setIconPath(QByteArray path) { modelwrites::note(); m_iconPath = path; }
QByteArray IBaseChunk::iconPath() const { return m_iconPath; }
void IBaseChunk::setThumbnailPath(QByteArray path) { modelwrites::note(); m_thumbnailPath = path; }
QByteArray IBaseChunk::thumbnailPath() const { return m_thumbnailPath; }
void IBaseChunk::setNumber(int number) { modelwrites::note(); m_number = number; }
int IBaseChunk::number() const { return m_number; }
// Kept as a bare integer: if it holds a pointer, the record does not free what it points to.
void IBaseChunk::setUserData(qintptr data) { modelwrites::note(); m_userData = data; }
qintptr IBaseChunk::userData() const { return m_userData; }
void IBaseChunk::setMarked(bool on) { modelwrites::note(); m_marked = on; }
bool IBaseChunk::isMarked() const { return m_marked; }
void IBaseChunk::setSortValue(double value) { modelwrites::note(); m_sortValue = value; }
double IBaseChunk::sortValue() const { return m_sortValue; }
void IBaseChunk::setOption(bool on) { modelwrites::note(); m_option = on; }
bool IBaseChunk::option() const { return m_option; }
void IBaseChunk::setTextD(QByteArray text) { modelwrites::note(); m_textD = text; }
QByteArray IBaseChunk::textD() const { return m_textD; }
void IBaseChunk::setTextE(QByteArray text) { modelwrites::note(); m_textE = text; }
QByteArray IBaseChunk::textE() const { return m_textE; }

// Only index, auxiliary value and name are reset; check state, flag bits, the other texts and the
// user map stay.
void IBaseChunk::resetIdentity()
{
    modelwrites::note();
    m_index = 0;
    m_auxValue = 0;
    m_name.clear();
}

void IBaseChunk::setFlagBit(int bit, bool on)
{
    // Shifting a 32-bit value by a negative count or by 32 and more is undefined, hence the range
    // check before the mask. Clearing bit 3 uses mask 8 and turns 0xffffffff into 0xfffffff7.
    if (bit < 0 || bit > 31)
        return;
    const quint32 mask = 1u << bit;
    if (on) {
        modelwrites::note();
        m_flagBits |= mask;
    } else {
        modelwrites::note();
        m_flagBits &= ~mask;
    }
}

bool IBaseChunk::flagBit(int bit) const
{
    // Agrees with a new record, whose 32 bits all start as set.
    if (bit < 0 || bit > 31)
        return true;
    return (m_flagBits >> bit) & 1u;
}

// The pointer stays valid until the record is destroyed. Entries must be created with new, because
// the destructor deletes them, and code that removes or replaces one must delete the old one
// itself. Only the map's creation is noted here, not later changes made through the pointer.
QItemControlStateMap *IBaseChunk::userMap()
{
    if (!m_userMap) {
        modelwrites::note();
        m_userMap = new QItemControlStateMap;
    }
    return m_userMap;
}
