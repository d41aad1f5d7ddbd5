// The settings file: any bytes as "Cadmelon.INI", and any text to the decoder.
// A record that loads is saved again and must load back the same.
#include <cstring>

#include "FuzzConsole.h"
#include "settings/RunRec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    RunRecImage image{};
    if (DecodeSettings(text.c_str(), image)) {
        // A decoded record survives its own round trip once normalized.
        RunRec rec;
        UnpackRunRec(image, rec);
        NormalizeRunRec(rec);
        RunRecImage packed{};
        PackRunRec(rec, packed);
        RunRecImage copy = packed;
        std::string encoded;
        if (EncodeSettings(copy, encoded)) {
            RunRecImage back{};
            if (DecodeSettings(encoded, back) && std::memcmp(back.data(), packed.data(), 6) != 0)
                __builtin_trap();
        }
    }
    WriteFuzzFile(SettingsFileName, data, size);
    FuzzConsole fc(std::string(8, '\n'));
    try {
        RunRec rec;
        if (LoadSettings(fc.con, rec)) {
            NormalizeRunRec(rec);
            RunRecImage before{};
            PackRunRec(rec, before);
            SaveSettings(fc.con, rec);
            RunRec again;
            if (!LoadSettings(fc.con, again))
                __builtin_trap();
            RunRecImage after{};
            PackRunRec(again, after);
            if (after != before)
                __builtin_trap();
        }
    } catch (const FuzzEnded&) {
    }
    return 0;
}
