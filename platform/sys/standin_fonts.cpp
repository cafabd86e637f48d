// Links the box's font names to Debian's fonts below the platform root.
#include "sys/standin_fonts.h"

#include <array>
#include <filesystem>
#include <system_error>

#include "sys/sys.h"

namespace fs = std::filesystem;

namespace standin::fonts {
namespace {

constexpr std::array kFonts{
    BoxFont{"arial.ttf", "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
            "fonts-liberation"},
    BoxFont{"arialbd.ttf", "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
            "fonts-liberation"},
    BoxFont{"TimesNewRoman.ttf", "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf",
            "fonts-liberation"},
    BoxFont{"fireflysung.ttf", "/usr/share/fonts/truetype/arphic/uming.ttc", "fonts-arphic-uming"},
    BoxFont{"mangal.ttf", "/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf",
            "fonts-lohit-deva"},
};

}  // namespace

std::span<const BoxFont> BoxFonts() { return kFonts; }

bool LinkBoxFonts(std::string& error) {
    const std::string folder = SysMappedPath(kFontFolder);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        error = "cannot make " + folder + ": " + ec.message();
        return false;
    }
    for (const BoxFont& font : kFonts) {
        if (!fs::exists(font.debian, ec)) {
            error = std::string(font.debian) + " is missing: install " + font.package;
            return false;
        }
        const fs::path link = fs::path(folder) / font.name;
        // symlink_status: a link whose target went is still "there".
        if (fs::symlink_status(link, ec).type() != fs::file_type::not_found) continue;
        fs::create_symlink(font.debian, link, ec);
        if (ec) {
            error = "cannot link " + link.string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

}  // namespace standin::fonts
