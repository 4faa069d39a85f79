/*
 * Decides whether a link may be opened, answering with an empty string or the reason it was
 * refused. checkLink goes over the characters first, then the scheme, then cuts out the part
 * between "://" and the path, query or fragment and hands it to checkAuthority, which splits host
 * from port. The first rule broken gives the message. Nothing is kept between calls, and the link
 * is judged, not rewritten.
 */
#include "platform/os/Os.h"

#include <cctype>
#include <cstring>

namespace engine {
namespace {

// Long enough for any link the game carries; a longer one is a mistake or an attack.
const std::size_t maxLinkLength = 2048;

bool isHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Plain ranges rather than isalnum, whose answer depends on the locale.
bool isAsciiLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Characters a URI may hold as written (RFC 3986: unreserved, reserved and '%').
bool isLinkCharacter(char c) { return isAsciiLetterOrDigit(c) || std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr; }

std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Host names only: letters, digits and inner hyphens in dot-separated labels (one final dot is
// allowed, as in "example.org.").
bool isHostName(const std::string& host) {
    if (host.empty() || host.size() > 253) return false;
    std::size_t start = 0;
    while (start < host.size()) {
        std::size_t end = host.find('.', start);
        if (end == std::string::npos) end = host.size();
        std::string label = host.substr(start, end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (char c : label)
            if (!isAsciiLetterOrDigit(c) && c != '-') return false;
        // A final dot leaves start at host.size(), so "example.org." ends the loop, while "a..b"
        // meets an empty label and is refused.
        start = end + 1;
    }
    return true;
}

bool isIpv6Literal(const std::string& inside) {
    if (inside.size() < 2) return false;
    for (char c : inside)
        if (!isHexDigit(c) && c != ':' && c != '.') return false;
    return inside.find(':') != std::string::npos;
}

bool isPort(const std::string& port) {
    if (port.empty() || port.size() > 5) return false;
    for (char c : port)
        if (c < '0' || c > '9') return false;
    // At most five digits reach stoi, so it cannot overflow: 99999 is simply over the limit.
    return std::stoi(port) <= 65535;
}

std::string checkAuthority(const std::string& authority) {
    // A user part ("https://bank.example@evil.example") only serves to mislead the reader.
    if (authority.find('@') != std::string::npos) return "the link carries a user name";
    std::string host = authority, port;
    // Kept apart from port, so that "example.org:" counts as an empty port and is refused, not as
    // no port.
    bool hasPort = false;
    if (!authority.empty() && authority.front() == '[') {
        std::size_t close = authority.find(']');
        if (close == std::string::npos || !isIpv6Literal(authority.substr(1, close - 1)))
            return "the link's host is not a valid address";
        // For "[::1]:8080" close is 4: the host is "[::1]", the colon sits at 5 and the port is
        // "8080".
        host = authority.substr(0, close + 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') return "the link's host is not a valid address";
            hasPort = true;
            port = authority.substr(close + 2);
        }
    } else {
        std::size_t colon = authority.find(':');
        if (colon != std::string::npos) {
            hasPort = true;
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
        }
        if (host.empty()) return "the link has no host";
        if (!isHostName(host)) return "the link's host is not a valid name";
    }
    if (hasPort && !isPort(port)) return "the link's port is not a number from 0 to 65535";
    return "";
}

}  // namespace

std::string checkLink(const std::string& url) {
    if (url.empty()) return "the link is empty";
    if (url.size() > maxLinkLength) return "the link is longer than 2048 characters";
    for (std::size_t i = 0; i < url.size(); ++i) {
        char c = url[i];
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f) return "the link holds a space or a control character";
        if (byte >= 0x80) return "the link holds a non-ASCII character (it must be percent-encoded)";
        if (!isLinkCharacter(c)) return std::string("the link holds '") + c + "', which a link may not";
        if (c == '%' && (i + 2 >= url.size() || !isHexDigit(url[i + 1]) || !isHexDigit(url[i + 2])))
            return "the link holds a '%' not followed by two hex digits";
    }

    std::size_t colon = url.find(':');
    // Without a colon the scheme is empty and refused on the next line, so colon is a real
    // position from there on.
    std::string scheme = colon == std::string::npos ? "" : lowerCase(url.substr(0, colon));
    if (scheme != "http" && scheme != "https") return "only http and https links are opened";
    if (url.compare(colon, 3, "://") != 0) return "the link has no host";

    std::size_t hostStart = colon + 3;
    std::size_t hostEnd = url.find_first_of("/?#", hostStart);
    if (hostEnd == std::string::npos) hostEnd = url.size();
    return checkAuthority(url.substr(hostStart, hostEnd - hostStart));
}

}  // namespace engine
