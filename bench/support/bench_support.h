#pragma once

// What the benchmarks share: where the generated files are, and the process's memory high-water mark.

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <sys/resource.h>

namespace bench {

// The folder of the generated budget and statement files: $QUILLFEN_BENCH_DATA, else "bench-data"
// beside the benchmark.
inline QString DataFolder() {
    const QByteArray env = qgetenv("QUILLFEN_BENCH_DATA");
    return env.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/bench-data")
                         : QString::fromLocal8Bit(env);
}

// The process's peak resident memory so far, in MiB (getrusage; ru_maxrss is in kilobytes on Linux).
inline double PeakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

} // namespace bench
