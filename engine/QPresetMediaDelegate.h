// The preset items of a composition: clips that lie on no track and are played (and exported)
// before the timeline's content (first list) and after it (second list). Shared by reference
// count between the play manager and the export thread.
#pragma once

#include <QList>
#include <QObject>

#include <atomic>

class QMediaBlockChunk;

class QPresetMediaDelegate : public QObject
{
    Q_OBJECT

public:
    explicit QPresetMediaDelegate(QObject *parent = nullptr);
    ~QPresetMediaDelegate() override;

    void retain();
    // Deletes the delegate when the count drops to 0; the export releases its reference on its
    // own thread, hence the atomic count.
    void release();
    int refCount() const { return m_refs.load(); }

    // The lists own their items; they change only on the GUI thread while no export holds the delegate.
    QList<QMediaBlockChunk *> &firstList() { return m_first; }
    QList<QMediaBlockChunk *> &secondList() { return m_second; }
    // Add 1 to withVideo per item with a picture and 1 to withAudio per item with a sound object.
    void countFirstList(int &withVideo, int &withAudio) const;
    void countSecondList(int &withVideo, int &withAudio) const;
    void clearItems();

private:
    static void countList(const QList<QMediaBlockChunk *> &list, int &withVideo, int &withAudio);

    QList<QMediaBlockChunk *> m_first;
    QList<QMediaBlockChunk *> m_second;
    std::atomic<int> m_refs{1};
};
