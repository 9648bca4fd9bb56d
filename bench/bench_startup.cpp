// Start-up cost beside a plain Qt window: starts the app at its tab shell and at its
// first-run guide (each in a fresh data folder) and the two yardsticks (a bare Qt
// Widgets window, and one with a line of Chinese text), in turn, for several rounds,
// and prints the medians of the time from exec to the first painted frame, of the peak
// resident memory at that frame, and of the peak and the resident memory two seconds
// later, when the work deferred past the first frame (network, position) is done, each
// with its ratios to both yardsticks.
//
//   bench_startup [rounds]     (default 9; needs an X display, else it starts Xvfb)
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Sample
{
    double ms = 0;
    double peakMiB = 0;        // at the first frame
    double settledPeakMiB = 0; // two seconds later
    double settledMiB = 0;     // resident then
    bool webEngine = false;
    bool ok = false;
};

// Runs the program in a fresh home and waits for its first-frame line.
Sample runOnce(const QString &program, const char *argument, const QString &dataHome, bool seedShell)
{
    Sample s;
    if (seedShell) {
        // The flag the guide stores when it is accepted: the next start shows the shell.
        const QString prefs = dataHome + "/verolt/Library/Preferences";
        QDir().mkpath(prefs);
        QFile ini(prefs + "/verolt.ini");
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[General]\nFirstTimeRun=false\n");
    }
    int out[2];
    if (pipe(out) != 0)
        return s;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0)
            dup2(devNull, STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        const QByteArray home = dataHome.toLocal8Bit();
        setenv("XDG_DATA_HOME", home.constData(), 1);
        setenv("XDG_CACHE_HOME", (home + "/cache").constData(), 1);
        setenv("VEROLT_FIRST_FRAME_PROBE", "1", 1);
        setenv("VEROLT_FIRST_FRAME_SETTLE_MS", "2000", 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        const QByteArray path = program.toLocal8Bit();
        execl(path.constData(), path.constData(), argument, static_cast<char *>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buf[256];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) {
        text.append(buf, size_t(n));
        if (text.find('\n') != std::string::npos && !s.ok) {
            s.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            s.ok = text.find("first-frame") != std::string::npos;
        }
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto kib = [&text](const char *after, const char *key) {
        const size_t line = text.find(after);
        const size_t at = line == std::string::npos ? line : text.find(key, line);
        return at == std::string::npos ? 0.0 : std::atof(text.c_str() + at + std::strlen(key)) / 1024.0;
    };
    s.peakMiB = kib("first-frame", "hwm-kib=");
    s.settledPeakMiB = std::max(kib("settled", "hwm-kib="), double(usage.ru_maxrss) / 1024.0);
    s.settledMiB = kib("settled", "rss-kib=");
    s.ok = s.ok && text.find("settled") != std::string::npos;
    s.webEngine = text.find("webengine-mapped=yes") != std::string::npos;
    return s;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

pid_t startXvfbIfNeeded()
{
    if (qEnvironmentVariableIsSet("DISPLAY"))
        return 0;
    int n = 120;
    while (QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n)))
        ++n;
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string display = ":" + std::to_string(n);
        execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "320x568x24", "-nolisten", "tcp",
               static_cast<char *>(nullptr));
        _exit(127);
    }
    for (int i = 0; i < 100 && !QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n)); ++i)
        usleep(50000);
    setenv("DISPLAY", (":" + std::to_string(n)).c_str(), 1);
    return pid;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const QString dir = QCoreApplication::applicationDirPath();
    const QString appPath = QDir(dir + "/..").absoluteFilePath("verolt");
    const QString minimalPath = dir + "/startup_minimal_window";
    if (!QFile::exists(appPath) || !QFile::exists(minimalPath)) {
        std::fprintf(stderr, "bench_startup: %s or %s is missing; build them first\n", qPrintable(appPath),
                     qPrintable(minimalPath));
        return 1;
    }
    const pid_t xvfb = startXvfbIfNeeded();

    struct Subject
    {
        const char *name;
        QString program;
        const char *argument;
        bool seedShell;
    };
    const std::vector<Subject> subjects = {{"minimal window", minimalPath, nullptr, false},
                                           {"window + text", minimalPath, "--text", false},
                                           {"tab shell", appPath, nullptr, true},
                                           {"first-run guide", appPath, nullptr, false}};
    std::map<std::string, std::vector<double>> ms, mib, settledPeak, settled;
    std::map<std::string, bool> engine;
    int failures = 0;
    for (int r = 0; r < rounds; ++r) {
        for (const Subject &subject : subjects) {
            QTemporaryDir home;
            const Sample s = runOnce(subject.program, subject.argument, home.path(), subject.seedShell);
            if (!s.ok) {
                ++failures;
                continue;
            }
            ms[subject.name].push_back(s.ms);
            mib[subject.name].push_back(s.peakMiB);
            settledPeak[subject.name].push_back(s.settledPeakMiB);
            settled[subject.name].push_back(s.settledMiB);
            engine[subject.name] = engine[subject.name] || s.webEngine;
        }
    }
    if (xvfb > 0) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }

    // Ratios to the bare window, and to the window that draws a line of Chinese text
    // (which loads the CJK font every screen of the app needs).
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("%d rounds, medians; each figure with its ratio to the bare window and to the window with text\n",
                rounds);
    std::printf("%-16s %22s %22s %22s %22s  %s\n", "", "first frame ms", "peak at frame MiB", "peak at +2 s MiB",
                "resident at +2 s MiB", "web engine");
    for (const Subject &subject : subjects) {
        std::printf("%-16s", subject.name);
        for (auto *series : {&ms, &mib, &settledPeak, &settled}) {
            const double v = median((*series)[subject.name]);
            std::printf(" %8.1f %6.2f %6.2f", v, ratio(v, median((*series)["minimal window"])),
                        ratio(v, median((*series)["window + text"])));
        }
        std::printf("  %s\n", engine[subject.name] ? "yes" : "no");
    }
    if (failures)
        std::printf("%d runs did not report a first frame\n", failures);
    return failures ? 1 : 0;
}
