#pragma once
// SANE's test backend set up for one test process.

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// SANE's test backend through a configuration of this process's own.
class TSaneTestConfig {
public:
    TSaneTestConfig() { qputenv("SANE_CONFIG_DIR", Dir.path().toLocal8Bit()); }

    // One picture on an A4 bed; `readStatus` makes every read fail with that status.
    void Write(const QString& picture, const QString& readStatus = "Default", bool withDevice = true) const
    {
        QFile original("/etc/sane.d/test.conf");
        QVERIFY2(original.open(QIODevice::ReadOnly), "SANE's test backend is not installed");
        QStringList lines;
        for (const QString& line : QString::fromUtf8(original.readAll()).split('\n')) {
            const QString key = line.section(' ', 0, 0);
            if (QStringList{"geometry_max", "br_x", "br_y", "test-picture", "read-status-code"}.contains(key))
                continue;
            lines << line;
        }
        lines << "geometry_max 300.0" << "br_x 210.0" << "br_y 297.0"
              << QString("test-picture \"%1\"").arg(picture) << QString("read-status-code \"%1\"").arg(readStatus);
        WriteFile("test.conf", lines.join('\n'));
        WriteFile("dll.conf", withDevice ? "test\n" : "");
    }

private:
    void WriteFile(const QString& name, const QString& text) const
    {
        QFile file(Dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

    QTemporaryDir Dir;
};
