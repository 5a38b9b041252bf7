#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace temporaries {
class File;
}

// Replaces a file so that it is either whole or untouched. The bytes go to a new file in the target's folder, each
// write is checked as it reaches the kernel (no buffer that only fails at the end), the new file is synced before it
// is renamed over the target, and the folder is synced after the rename. A full disk, a size limit or a crash thus
// never leaves a short file under the target's name, and a failure is always reported.
// The new file has no name until it is whole (O_TMPFILE), so a process killed mid-write leaves nothing; it is named
// ".<name>.cbtmp-<8 hex digits>" just before the rename (from the start where the file system has no unnamed files,
// or where there is no /proc to name it by), by the maker the media engine's work files share (TemporaryFile.h).
// Such a file left by a killed save is removed by the next save into the same folder, only when it is shown to be
// ours: see TemporaryRecord.h. The file in place never is, whatever its name, and a save never removes its own
// target. On the window's thread a save never waits for the record of temporaries; elsewhere a moment at most.
// A target that is a symbolic link is replaced through the link. One object writes one file, on one thread.
class WholeFileWriter
{
public:
    explicit WholeFileWriter(const QString &target);
    // Removes the new file unless it was committed.
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter &) = delete;
    WholeFileWriter &operator=(const WholeFileWriter &) = delete;

    // Creates the new file beside the target (the folder must exist). False when it cannot be created.
    bool open();
    // False after the first failed write; the object then refuses everything but cancel().
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    // Moves on by size zero bytes without writing them: a hole that takes no room on disk where the file system
    // allows it (a copy of a sparse file stays sparse).
    bool skip(qint64 size);
    // Syncs, closes and renames the new file over the target. False (target untouched) after any failure.
    bool commit();
    // Drops the new file; the target stays as it is.
    void cancel();
    QString errorString() const { return m_error; }

    // The whole job for bytes already at hand.
    static bool writeWhole(const QString &target, const QByteArray &bytes, QString *error = nullptr);
    // fsync of the folder itself, so that a rename or a new entry in it survives a power cut.
    static bool syncFolder(const QString &folder);

    // Our temporaries and work files (this writer's, the media engine's export work files) are named
    // ".<name>.cbtmp-<8 lowercase hex digits>" and entered in the record of TemporaryRecord.h while they are at work.
    // Removes those in the folder that a killed save or export left (never the file at except), and returns how many.
    static int removeOurTemporaries(const QString &folder, const QString &except = QString());
    static bool isOurTemporaryName(const QString &fileName);

private:
    bool fail(const QString &what, int code);

    QString m_target;
    // Made by the one maker of temporaries (TemporaryFile.h); null once committed or cancelled.
    std::unique_ptr<temporaries::File> m_file;
    int m_fd = -1;
    qint64 m_end = 0;
    bool m_endsInHole = false;
    bool m_failed = false;
    QString m_error;
};
