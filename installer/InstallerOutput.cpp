#include "installer/InstallerOutput.h"

namespace mirapp
{
void InstallerOutput::append (const char* data, size_t size)
{
    if (size >= kept)
    {
        tail.assign (data + size - kept, kept);
        return;
    }

    tail.append (data, size);
    if (tail.size() > kept)
        tail.erase (0, tail.size() - kept);
}

namespace
{
/** The text without terminal escape sequences: ESC [ ... final byte, ESC ] ... BEL or ESC \, and
    ESC with intermediate bytes and one final byte. */
std::string withoutEscapes (const std::string& text)
{
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '\x1b')
        {
            plain += text[i];
            continue;
        }

        const char kind = i + 1 < text.size() ? text[i + 1] : 0;
        if (kind == '[')
        {
            for (i += 2; i < text.size() && ! (text[i] >= '@' && text[i] <= '~'); ++i)
            {
            }
        }
        else if (kind == ']')
        {
            for (i += 2; i < text.size() && text[i] != '\a'
                         && ! (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '\\');
                 ++i)
            {
            }
            if (i < text.size() && text[i] == '\x1b')
                ++i;
        }
        else
        {
            for (++i; i < text.size() && text[i] >= ' ' && text[i] <= '/'; ++i)
            {
            }
        }
    }
    return plain;
}

/** One line as text: invalid UTF-8 bytes become '?', control characters go. */
juce::String readable (const std::string& line)
{
    std::string cleaned;
    for (size_t i = 0; i < line.size();)
    {
        const auto byte = (unsigned char) line[i];
        const int length = byte < 0x80           ? 1
                           : (byte >> 5) == 0x6  ? 2
                           : (byte >> 4) == 0xe  ? 3
                           : (byte >> 3) == 0x1e ? 4
                                                 : 0;
        const bool whole = length > 0 && i + (size_t) length <= line.size()
                           && juce::CharPointer_UTF8::isValidString (line.data() + i, length);

        if (! whole)
        {
            cleaned += '?';
            ++i;
            continue;
        }

        if (length == 1 && (byte < 0x20 || byte == 0x7f))
            cleaned += byte == '\t' ? " " : "";
        else
            cleaned.append (line, i, (size_t) length);
        i += (size_t) length;
    }

    return juce::String::fromUTF8 (cleaned.data(), (int) cleaned.size()).trim();
}
} // namespace

juce::String InstallerOutput::lastLine() const
{
    // A cut at the front of the kept tail may split a character; the last line is whole anyway
    // unless it is longer than the tail, and then it is shortened below.
    const auto plain = withoutEscapes (tail);

    size_t end = plain.size();
    while (end > 0)
    {
        // A carriage return starts a line again (progress counters), as a newline does.
        const auto start = plain.find_last_of ("\r\n", end - 1);
        const auto from = start == std::string::npos ? 0 : start + 1;
        const auto line = readable (plain.substr (from, end - from));

        if (line.isNotEmpty())
            return line.length() > 160
                       ? line.substring (0, 159).trimEnd() + juce::String::charToString (0x2026)
                       : line;

        if (start == std::string::npos)
            break;
        end = start;
    }

    return {};
}
} // namespace mirapp
