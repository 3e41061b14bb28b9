// Link resolution and URL parsing, checked against the tables of RFC 3986 and the URL standard.
#include "http/url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "http/resolve_link.h"

namespace {

constexpr const char* kFails = nullptr;

struct ResolveCase {
    const char* base;
    const char* link;
    const char* expected;  // kFails: the link resolves to no URL
};

// The one assertion: the link resolves to the expected URL, whose text then parses back to itself.
void ExpectResolved(const std::vector<ResolveCase>& table) {
    for (const ResolveCase& row : table) {
        SCOPED_TRACE(std::string(row.base) + " + " + row.link);
        const std::optional<Url> base = Url::Parse(row.base);
        ASSERT_TRUE(base);
        const std::optional<Url> resolved = base->Resolve(row.link);
        if (row.expected == kFails) {
            EXPECT_FALSE(resolved) << resolved->Href();
            continue;
        }
        ASSERT_TRUE(resolved);
        EXPECT_EQ(resolved->Href(), row.expected);
        const std::optional<Url> again = Url::Parse(resolved->Href());
        ASSERT_TRUE(again);
        EXPECT_EQ(again->Href(), resolved->Href());
    }
}

// RFC 3986 §5.4.1 (normal examples), results as the RFC writes them, except that the URL standard
// writes the empty path of an http URL as "/" (the same URL by RFC 3986 §6.2.3): "//g".
TEST(UrlTest, Rfc3986NormalExamples) {
    const char* base = "http://a/b/c/d;p?q";
    ExpectResolved({
        {base, "g:h", "g:h"},
        {base, "g", "http://a/b/c/g"},
        {base, "./g", "http://a/b/c/g"},
        {base, "g/", "http://a/b/c/g/"},
        {base, "/g", "http://a/g"},
        {base, "//g", "http://g/"},
        {base, "?y", "http://a/b/c/d;p?y"},
        {base, "g?y", "http://a/b/c/g?y"},
        {base, "#s", "http://a/b/c/d;p?q#s"},
        {base, "g#s", "http://a/b/c/g#s"},
        {base, "g?y#s", "http://a/b/c/g?y#s"},
        {base, ";x", "http://a/b/c/;x"},
        {base, "g;x", "http://a/b/c/g;x"},
        {base, "g;x?y#s", "http://a/b/c/g;x?y#s"},
        {base, "", "http://a/b/c/d;p?q"},
        {base, ".", "http://a/b/c/"},
        {base, "./", "http://a/b/c/"},
        {base, "..", "http://a/b/"},
        {base, "../", "http://a/b/"},
        {base, "../g", "http://a/b/g"},
        {base, "../..", "http://a/"},
        {base, "../../", "http://a/"},
        {base, "../../g", "http://a/g"},
    });
}

// RFC 3986 §5.4.2 (abnormal examples). "http:g" takes the result the RFC gives for parsers that
// are backward compatible, as the URL standard does for a link with its base's scheme.
TEST(UrlTest, Rfc3986AbnormalExamples) {
    const char* base = "http://a/b/c/d;p?q";
    ExpectResolved({
        {base, "../../../g", "http://a/g"},
        {base, "../../../../g", "http://a/g"},
        {base, "/./g", "http://a/g"},
        {base, "/../g", "http://a/g"},
        {base, "g.", "http://a/b/c/g."},
        {base, ".g", "http://a/b/c/.g"},
        {base, "g..", "http://a/b/c/g.."},
        {base, "..g", "http://a/b/c/..g"},
        {base, "./../g", "http://a/b/g"},
        {base, "./g/.", "http://a/b/c/g/"},
        {base, "g/./h", "http://a/b/c/g/h"},
        {base, "g/../h", "http://a/b/c/h"},
        {base, "g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {base, "g;x=1/../y", "http://a/b/c/y"},
        {base, "g?y/./x", "http://a/b/c/g?y/./x"},
        {base, "g?y/../x", "http://a/b/c/g?y/../x"},
        {base, "g#s/./x", "http://a/b/c/g#s/./x"},
        {base, "g#s/../x", "http://a/b/c/g#s/../x"},
        {base, "http:g", "http://a/b/c/g"},
    });
}

// What links on http and https pages come to in a browser, and so here.
TEST(UrlTest, LinksOnHttpPagesResolveAsInABrowser) {
    ExpectResolved({
        {"https://h.test/x/y", "/a/b", "https://h.test/a/b"},
        {"http://host.test/p", "//cdn.example/z", "http://cdn.example/z"},
        {"https://host.test/p", "//cdn.example/z", "https://cdn.example/z"},
        {"http://www.example.com/test", "../test.txt", "http://www.example.com/test.txt"},
        {"http://host.test/dir/p", "http:foo", "http://host.test/dir/foo"},
        {"https://host.test/dir/p", "http:foo", "http://foo/"},
        {"http://host.test/dir/p", "\\x", "http://host.test/x"},
        {"http://host.test/dir/p", "\\\\other.test\\a\\b", "http://other.test/a/b"},
        {"http://host.test/dir/p", "HTTPS://H/x", "https://h/x"},
        {"http://host.test/a", "../../../../x", "http://host.test/x"},
        {"http://host.test/dir/p", "httpfoo.html", "http://host.test/dir/httpfoo.html"},
        {"http://host.test/", "http://0x7f.1/", "http://127.0.0.1/"},
        {"http://host.test/", "http://2130706433:8080/a", "http://127.0.0.1:8080/a"},
        {"http://host.test/", "HTTP://Dir.TEST:80/a/./b/../c", "http://dir.test/a/c"},
        {"http://host.test/", "https://dir.test:443/", "https://dir.test/"},
        {"http://host.test/", "  \t/a\n/b\r  ", "http://host.test/a/b"},
        {"http://host.test/a#top", "", "http://host.test/a"},
        {"http://host.test/a#top", "#end", "http://host.test/a#end"},
        {"http://host.test/", "javascript:void(0)", "javascript:void(0)"},
        {"http://host.test/", "mailto:sales@host.test", "mailto:sales@host.test"},
        {"http://host.test/", "tel:+86 571 1234", "tel:+86 571 1234"},
        // Engine text is GBK: each byte of 0x80 and above is escaped as it is.
        {"http://host.test/a", "/\xc9\xfa?k=\xc9\xfa#\xc9", "http://host.test/%C9%FA?k=%C9%FA#%C9"},
        {"http://host.test/", "http://\xc9\xfa.test/", kFails},
        {"http://host.test/", "http://", kFails},
        {"http://host.test/", "http://a b/", kFails},
        {"http://host.test/", "https://h:65536/", kFails},
    });
}

// Resolution cases of the URL standard's test data (urltestdata.json) for http(s) and other
// bases, as a browser must give them.
TEST(UrlTest, UrlStandardCases) {
    const char* base = "http://example.org/foo/bar";
    ExpectResolved({
        {base, "http://example\t.\norg", "http://example.org/"},
        {base, "http://user:pass@foo:21/bar;par?b#c", "http://user:pass@foo:21/bar;par?b#c"},
        {base, "https://test:@test", "https://test@test/"},
        {base, "https://:@test", "https://test/"},
        {base, "non-special://test:@test/x", "non-special://test@test/x"},
        {base, "\t   :foo.com   \n", "http://example.org/foo/:foo.com"},
        {base, " foo.com  ", "http://example.org/foo/foo.com"},
        {base, "a:\t foo.com", "a: foo.com"},
        {base, "http://f:21/ b ? d # e ", "http://f:21/%20b%20?%20d%20#%20e"},
        {base, "lolscheme:x x#x x", "lolscheme:x x#x%20x"},
        {base, "http://f:/c", "http://f/c"},
        {base, "http://f:0/c", "http://f:0/c"},
        {base, "http://f:00000000000000000000080/c", "http://f/c"},
        {base, "http://f:b/c", kFails},
        {base, "http://f: /c", kFails},
        {base, "http://f:999999/c", kFails},
        {base, "http://f: 21 / b ? d # e ", kFails},
        {base, "  \t", "http://example.org/foo/bar"},
        {base, ":foo.com\\", "http://example.org/foo/:foo.com/"},
        {base, ":#", "http://example.org/foo/:#"},
        {base, "#\\", "http://example.org/foo/bar#\\"},
        {base, "#;?", "http://example.org/foo/bar#;?"},
        {base, "?", "http://example.org/foo/bar?"},
        {base, "/:23", "http://example.org/:23"},
        {base, "::23", "http://example.org/foo/::23"},
        {base, "http::@c:29", "http://example.org/foo/:@c:29"},
        {base, "http://&a:foo(b]c@d:2/", "http://&a:foo(b%5Dc@d:2/"},
        {base, "http://::@c@d:2", "http://:%3A%40c@d:2/"},
        {base, "http://foo.com:b@d/", "http://foo.com:b@d/"},
        {base, "http://foo.com/\\@", "http://foo.com//@"},
        {base, "http:\\\\a\\b:c\\d@foo.com\\", "http://a/b:c/d@foo.com/"},
        {base, "http://user:pass@/", kFails},
        {base, "http://user@/www.example.com", kFails},
        {base, "http://%25DOMAIN:foobar@foodomain.com/", "http://%25DOMAIN:foobar@foodomain.com/"},
        {base, "foo://///////bar.com/", "foo://///////bar.com/"},
        {base, "foo:////://///", "foo:////://///"},
        {base, "//foo/bar", "http://foo/bar"},
        {base, "http://foo/path;a??e#f#g", "http://foo/path;a??e#f#g"},
        {base, "[61:24:74]:98", "http://example.org/foo/[61:24:74]:98"},
        {base, "http:[61:27]/:foo", "http://example.org/foo/[61:27]/:foo"},
        {base, "http://[1::2]:3:4", kFails},
        {base, "http://2001::1", kFails},
        {base, "http://[2001::1]:80", "http://[2001::1]/"},
        {base, "http:/example.com/", "http://example.org/example.com/"},
        {base, "ftp:/example.com/", "ftp://example.com/"},
        {base, "https:example.com/", "https://example.com/"},
        {base, "madeupscheme:/example.com/", "madeupscheme:/example.com/"},
        {base, "ws:example.com/", "ws://example.com/"},
        {base, "/a/ /c", "http://example.org/a/%20/c"},
        {base, "/a%2fc", "http://example.org/a%2fc"},
        {base, "http://example.com/foo/%2e./%2e%2e/.%2e/%2e.bar", "http://example.com/%2e.bar"},
        {base, "http://example.com////../..", "http://example.com//"},
        {base, "http://example.com/foo/bar//..", "http://example.com/foo/bar/"},
        {base, "http://example.com/foo%2zbar", "http://example.com/foo%2zbar"},
        {base, "http://example.com/\"quoted\"", "http://example.com/%22quoted%22"},
        {base, "http://example.com/{a}^`?'{}`'", "http://example.com/%7Ba%7D%5E%60?%27{}`%27"},
        {base, "http://www/foo%2Ehtml", "http://www/foo%2Ehtml"},
        {base, "http://192.0x00A80001", "http://192.168.0.1/"},
        {base, "http://[www.google.com]/", kFails},
        {base, "http://foo:80/", "http://foo/"},
        {base, "httpa://foo:80/", "httpa://foo:80/"},
        {base, "http://foo:-80/", kFails},
        {base, "https://foo:80/", "https://foo:80/"},
        {base, "ws://foo:80/", "ws://foo/"},
        {base, "sc::a@example.net", "sc::a@example.net"},
        {base, "sc://a b/", kFails},
        {base, "sc://@/", kFails},
        {base, "sc://:12/", kFails},
        {base, "sc://\x1f!\"$&'()*+,-.;=_`{}~/", "sc://%1F!\"$&'()*+,-.;=_`{}~/"},
        {base, "non-special://[1:2:0:0:5:0:0:0]/", "non-special://[1:2:0:0:5::]/"},
        {"http://example.org/", "ssh://example.com/foo/bar.git", "ssh://example.com/foo/bar.git"},
        // Root-relative, query-only and fragment-only links against any scheme's base.
        {"sc://host/a/b", "/x", "sc://host/x"},
        {"sc://host/a/b", "?q", "sc://host/a/b?q"},
        {"sc://host/a/b", "../x", "sc://host/x"},
        {"sc://host/a/b", "\\x", "sc://host/a/\\x"},
        {"about:blank", "#x", "about:blank#x"},
        {"about:blank", "x", kFails},
        {"web+demo:/.//not-a-host/", "test", "web+demo:/.//not-a-host/test"},
        {"web+demo:/", "..//x", "web+demo:/.//x"},
    });
}

TEST(UrlTest, HostsInEveryFormTheStandardReads) {
    const struct {
        const char* text;
        const char* host;  // kFails: no host
    } cases[] = {
        {"EXAMPLE.com", "example.com"},
        {"a%2Eb", "a.b"},
        {"0x7f.1", "127.0.0.1"},
        {"2130706433", "127.0.0.1"},
        {"0177.0.0.1", "127.0.0.1"},
        {"127.1", "127.0.0.1"},
        {"192.0x00A80001", "192.168.0.1"},
        {"%30%78%63%30%2e%30%32%35%30.01%2e", "192.168.0.1"},
        {"4294967295", "255.255.255.255"},
        {"0x.0x.0", "0.0.0.0"},
        {"1.2.3.4.", "1.2.3.4"},
        {"[::1]", "[::1]"},
        {"[0:0:0:0:0:0:0:1]", "[::1]"},
        {"[::127.0.0.1]", "[::7f00:1]"},
        {"[0:0:0:0:0:0:13.1.68.3]", "[::d01:4403]"},
        {"[2001:DB8:0:0:1:0:0:1]", "[2001:db8::1:0:0:1]"},
        {"[1:0::]", "[1::]"},
        {"[::]", "[::]"},
        {"[0:1:0:1:0:1:0:1]", "[0:1:0:1:0:1:0:1]"},
        {"", kFails},
        {"4294967296", kFails},
        {"0x100000000", kFails},
        {"256.0.0.1", kFails},
        {"1.2.3.4.5", kFails},
        {"192.168.0.257", kFails},
        {"0..0x300", kFails},
        {"foo.09", kFails},
        {"foo.0x4", kFails},
        {"09.2.3.4", kFails},
        {"a b", kFails},
        {"a%", kFails},
        {"a%20b", kFails},
        {"a^b", kFails},
        {"\xc9\xfa.cn", kFails},
        {"%C9%FA.cn", kFails},
        {"[::1", kFails},
        {"[1::2::3]", kFails},
        {"[1:2:3:4:5:6:7:8:9]", kFails},
        {"[1:2:3:4:5:6:7]", kFails},
        {"[::1.2.3.]", kFails},
        {"[::1.2.3.4x]", kFails},
        {"[::01.2.3.4]", kFails},
        {"[::127.0.0.0.1]", kFails},
    };
    for (const auto& row : cases) {
        const std::optional<std::string> host = Url::ParseHost(row.text);
        EXPECT_EQ(host.value_or("(none)"), row.host == kFails ? "(none)" : row.host) << row.text;
    }
}

TEST(UrlTest, PartsOfAUrl) {
    const struct {
        const char* url;
        const char* host;
        const char* hostPort;
        int port;
        const char* path;
        const char* query;
        const char* fragment;
        const char* origin;
        const char* requestTarget;
    } cases[] = {
        {"http://host:8080/a/b.html", "host", "host:8080", 8080, "/a/b.html", "", "", "http://host:8080",
         "/a/b.html"},
        {"http://dir.test/list?p=2&k=%C9%FA#f", "dir.test", "dir.test", 80, "/list", "p=2&k=%C9%FA", "f",
         "http://dir.test", "/list?p=2&k=%C9%FA"},
        {"http://abcde", "abcde", "abcde", 80, "/", "", "", "http://abcde", "/"},
        {"HTTPS://Secure.test:8443/", "secure.test", "secure.test:8443", 8443, "/", "", "",
         "https://secure.test:8443", "/"},
        {"https://u:p@h.test:443/x?", "h.test", "h.test", 443, "/x", "", "", "https://h.test", "/x?"},
        {"http://[::1]:8080/a", "[::1]", "[::1]:8080", 8080, "/a", "", "", "http://[::1]:8080", "/a"},
        {"https://[2001:db8::7]/", "[2001:db8::7]", "[2001:db8::7]", 443, "/", "", "",
         "https://[2001:db8::7]", "/"},
        // What the standard leaves raw but a request line may not hold is escaped there.
        {"http://h/a%zz|[x]?q=^`{}|\\%4", "h", "h", 80, "/a%zz|[x]", "q=^`{}|\\%4", "", "http://h",
         "/a%25zz%7C%5Bx%5D?q=%5E%60%7B%7D%7C%5C%254"},
        {"mailto:a@b.test", "", "", 0, "a@b.test", "", "", "null", "a@b.test"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.url);
        const std::optional<Url> url = Url::Parse(row.url);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->Host(), row.host);
        EXPECT_EQ(url->HostPort(), row.hostPort);
        EXPECT_EQ(url->Port(), row.port);
        EXPECT_EQ(url->Path(), row.path);
        EXPECT_EQ(url->Query(), row.query);
        EXPECT_EQ(url->Fragment(), row.fragment);
        EXPECT_EQ(url->Secure(),
                  std::string(row.url).starts_with("HTTPS") || std::string(row.url).starts_with("https"));
        EXPECT_EQ(url->Origin(), row.origin);
        EXPECT_EQ(url->RequestTarget(), row.requestTarget);
    }
}

// ResolveLink, the client's entry for link resolution. A row marked "was" held a different result
// when links were joined by prefix tests from a fixed position; RFC 3986's result stands. A base
// that is no URL leaves a relative link as it stands.
TEST(ResolveLinkTest, LinksAgainstPageAddresses) {
    const struct {
        const char* link;
        const char* base;
        const char* resolved;
    } cases[] = {
        {"/x.html", "http://host/a/b.html", "http://host/x.html"},
        {"/x.html", "http://host", "http://host/x.html"},
        {"/", "http://host:8080/a?q=/b", "http://host:8080/"},
        {"../c.html", "http://host/a/b/d.html", "http://host/a/c.html"},
        {"../../c.html", "http://host/a/b/d.html", "http://host/c.html"},
        {"?p=2", "http://host/list?p=1", "http://host/list?p=2"},
        {"?p=2", "http://host/list", "http://host/list?p=2"},
        {"x.html", "http://host/a/b.html", "http://host/a/x.html"},
        {"./x.html", "http://host/a/b.html", "http://host/a/x.html"},
        {"#top", "http://host/a/b.html", "http://host/a/b.html#top"},
        {"", "http://host/a/b.html", "http://host/a/b.html"},
        {"https://other.test/p", "http://host/a", "https://other.test/p"},
        {"https://other.test/p", "not a url", "https://other.test/p"},
        {"x.html", "http://host", "http://host/x.html"},               // was http://x.html
        {"../x/../y", "http://host/a/b/d.html", "http://host/a/y"},    // was .../a/x/../y
        {"../../../../../../z", "http://h/a", "http://h/z"},           // was http:/z
        {"?p=3", "http://host/list?a=1?b=2", "http://host/list?p=3"},  // was ?a=1?p=3
        {"httpfoo", "http://host/a/b", "http://host/a/httpfoo"},       // was kept
        {"HTTP://host/x", "http://host/a/b", "http://host/x"},         // was .../a/HTTP://host/x
        {"/x", "https://host/a", "https://host/x"},                    // was https://x
        {"/x", "abc", "/x"},                                           // was abc/x
        {"../z", "nobase", "../z"},                                    // was nobase/z
        {"x", "", "x"},                                                // was /x
        {"", "", ""},
    };
    for (const auto& row : cases) {
        std::string link = row.link;
        ResolveLink(link, row.base);
        EXPECT_EQ(link, row.resolved) << row.link << " against " << row.base;
    }
}

}  // namespace
