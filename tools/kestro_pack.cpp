// kestro-pack: builds ..\data\supports.qxt and ..\data\critter1.qxc from the
// readable sources under assets/, refusing to write data that the game's
// readers could not use, and writes preview pictures beside them (the
// animals as the game poses them among them).
//
//   kestro-pack <assets dir> <data dir> <preview dir>
//   kestro-pack --install-labels <data dir>   (only the empty label file, when missing)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/animal_previews.h"
#include "tools/pack_content.h"

namespace {

// Reads the whole file as bytes; it returns false only when the file cannot be opened.
bool read_text(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

// Whole or not at all: a temporary beside the file, renamed over it.
bool write_file(const std::string& path, const void* data, size_t size)
{
    const std::string temporary = path + ".new";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return false;
    // Both the write and the close must succeed before the rename. A short write or a failed flush
    // therefore leaves the old file untouched and removes the temporary.
    bool ok = std::fwrite(data, 1, size, file) == size;
    ok = std::fclose(file) == 0 && ok;
    if (ok)
        ok = std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok)
        std::remove(temporary.c_str());
    return ok;
}

} // namespace

// The label file belongs to the player once it exists.
bool install_empty_labels(const std::string& data)
{
    const std::string labels = data + "/starmap3.map";
    if (std::filesystem::exists(labels))
        return true;
    // The filesystem call throws, rather than returning, when it cannot create the directory.
    std::filesystem::create_directories(data);
    const auto empty = empty_star_label_file();
    return write_file(labels, empty.data(), empty.size());
}

int main(int argc, char** argv)
{
    // The labels mode takes exactly one directory and does nothing else.
    if (argc == 3 && std::string(argv[1]) == "--install-labels") {
        if (install_empty_labels(argv[2]))
            return 0;
        std::fprintf(stderr, "kestro-pack: cannot write %s/starmap3.map\n", argv[2]);
        return 1;
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: kestro-pack <assets dir> <data dir> <preview dir>\n");
        return 2;
    }
    const std::string assets = argv[1], data = argv[2], previews = argv[3];
    pack_problems problems;
    pack_sources sources;

    std::string text;
    // Read and parse failures are collected rather than returned at once, so one run lists every
    // problem in every source.
    if (!read_text(assets + "/font/glyphs.txt", text))
        problems.push_back("cannot read " + assets + "/font/glyphs.txt");
    else
        sources.font = parse_glyph_art(text, problems);
    // The same table later names the model previews, using each parsed model's name rather than
    // its file name.
    struct {
        const char* file;
        pack_model* model;
    } models[] = {{"walker.model", &sources.walker},
                  {"flier.model", &sources.flier},
                  {"stardrifter.model", &sources.hull},
                  {"critter1.model", &sources.critter1}};
    for (const auto& m : models) {
        const std::string path = assets + "/models/" + m.file;
        if (!read_text(path, text))
            problems.push_back("cannot read " + path);
        else
            *m.model = parse_model_text(text, m.file, problems);
    }
    sources.sky = make_sky_cell_list();
    sources.globe = make_globe_point_list();
    sources.bmp_header = make_bmp_header();

    // The checks run even after a read failure, on whatever the sources hold, and their problems
    // are added to the list.
    for (const std::string& p : check_pack_sources(sources))
        problems.push_back(p);
    if (!problems.empty()) {
        for (const std::string& p : problems)
            std::fprintf(stderr, "kestro-pack: %s\n", p.c_str());
        std::fprintf(stderr, "kestro-pack: nothing written (%zu problems)\n", problems.size());
        return 1;
    }

    // Directories are created only once every source was read and passed.
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(previews);
    const std::vector<uint8_t> pack = support_pack_bytes(sources);
    const std::vector<uint8_t> critter1 = model_file_bytes(sources.critter1);
    // Each later write is still attempted after an earlier one fails; ok records whether all of
    // them succeeded.
    bool ok = write_file(data + "/supports.qxt", pack.data(), pack.size());
    ok = write_file(data + "/critter1.qxc", critter1.data(), critter1.size()) && ok;
    ok = install_empty_labels(data) && ok;

    // Each pixel builder sets w and h for its own picture.
    int w = 0, h = 0;
    std::vector<uint8_t> pixels = glyph_sheet_pixels(sources.font, w, h);
    ok = write_preview_bmp(previews + "/glyphs.bmp", w, h, pixels) && ok;
    for (const auto& m : models) {
        pixels = model_views_pixels(*m.model, w, h);
        ok = write_preview_bmp(previews + "/" + m.model->name + ".bmp", w, h, pixels) && ok;
    }
    pixels = globe_preview_pixels(sources.globe, w, h);
    ok = write_preview_bmp(previews + "/globe.bmp", w, h, pixels) && ok;
    // The animal previews come last because they reset the arena and load models into the store.
    ok = write_animal_previews(sources, previews) && ok;
    if (!ok) {
        std::fprintf(stderr, "kestro-pack: writing into %s or %s failed\n", data.c_str(), previews.c_str());
        return 1;
    }
    return 0;
}
