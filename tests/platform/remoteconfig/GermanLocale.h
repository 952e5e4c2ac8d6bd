#pragma once

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <string>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace tw::test {

// Puts the whole process (C and C++ locales) under de_DE.UTF-8, where the decimal separator
// is a comma, for its lifetime. When the machine lacks that locale it is built with
// localedef into a temporary folder; ok() is false (with the reason) when neither works.
class GermanLocale {
public:
    GermanLocale() {
        if (Use()) return;
        namespace fs = std::filesystem;
        // One folder per process: tests run in parallel processes.
        dir_ = fs::temp_directory_path() / ("tw-test-locales-" + std::to_string(::getpid()));
        std::error_code ec;
        fs::create_directories(dir_, ec);
        std::string command =
            "localedef -i de_DE -f UTF-8 '" + (dir_ / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
        int rc = std::system(command.c_str());
        ::setenv("LOCPATH", dir_.c_str(), 1);
        if (Use()) return;
        why_ = "de_DE.UTF-8 is not installed and localedef could not build it (exit " +
               std::to_string(rc) + ")";
    }
    ~GermanLocale() {
        std::locale::global(std::locale::classic());
        std::setlocale(LC_ALL, "C");
        if (!dir_.empty()) {
            ::unsetenv("LOCPATH");
            std::error_code ec;
            std::filesystem::remove_all(dir_, ec);
        }
    }
    GermanLocale(const GermanLocale&) = delete;
    GermanLocale& operator=(const GermanLocale&) = delete;

    bool ok() const { return ok_; }
    const std::string& why() const { return why_; }

private:
    bool Use() {
#if defined(__SANITIZE_ADDRESS__)
        // glibc keeps the parsed LOCPATH of a named locale for good; not a leak of ours.
        __lsan_disable();
#endif
        bool named = true;
        try {
            std::locale::global(std::locale("de_DE.UTF-8"));
        } catch (const std::exception&) {
            named = false;
        }
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
        if (!named) return false;
        // The global C++ locale with a name sets the C locale too; make sure it took.
        ok_ = std::localeconv()->decimal_point[0] == ',';
        return ok_;
    }

    std::filesystem::path dir_;
    bool ok_ = false;
    std::string why_;
};

}  // namespace tw::test
