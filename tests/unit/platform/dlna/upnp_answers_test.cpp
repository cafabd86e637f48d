// What the control point reads from a server besides discovery: the
// description's MediaServer and its ContentDirectory, SOAP answers, and the
// fetches that bring them, against servers that misbehave.
#include "dlna/upnp_answers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>

#include "dlna/bdlna.h"
#include "http_servers.h"

namespace {

namespace up = standin::dlna::upnp;

// Leaves URLBase out altogether when it is empty, so that relative addresses are resolved against
// the place the description came from.
std::string Root(const std::string& devices, const std::string& urlBase = "") {
    return "<?xml version=\"1.0\"?><root "
           "xmlns=\"urn:schemas-upnp-org:device-1-0\"><specVersion><major>1</major>"
           "</specVersion>" +
           (urlBase.empty() ? "" : "<URLBase>" + urlBase + "</URLBase>") + devices + "</root>";
}

// The embedded devices go into a deviceList inside this device, which allows a media server one
// level below the root. The texts are inserted without escaping, so a case can pass an entity or
// stray white space through.
std::string Device(const std::string& type, const std::string& udn, const std::string& name,
                   const std::string& services, const std::string& embedded = "") {
    return "<device><deviceType>" + type + "</deviceType><friendlyName>" + name + "</friendlyName><UDN>" +
           udn + "</UDN><serviceList>" + services + "</serviceList>" +
           (embedded.empty() ? "" : "<deviceList>" + embedded + "</deviceList>") + "</device>";
}

std::string Service(const std::string& type, const std::string& control) {
    return "<service><serviceType>" + type + "</serviceType><controlURL>" + control +
           "</controlURL></service>";
}

const std::string kCds = "urn:schemas-upnp-org:service:ContentDirectory:1";
const std::string kCm = "urn:schemas-upnp-org:service:ConnectionManager:1";
const std::string kMs = "urn:schemas-upnp-org:device:MediaServer:1";
// The file sits in a directory so that the two kinds of relative address differ: "/x" replaces the
// whole path, while "x" replaces just rootDesc.xml.
const std::string kLocation = "http://10.0.0.9:8200/desc/rootDesc.xml";

TEST(UpnpDescription, TheMediaServerAndItsContentDirectory) {
    // The last four strings are compared only when found is true; the refused cases leave them
    // empty.
    struct Case {
        const char* what;
        std::string text;
        bool found;
        std::string udn, name, control, serviceType;
    };
    const Case cases[] = {
        {"the root device, a path from the host",
         Root(Device(kMs, "uuid:a", "Shelf", Service(kCm, "/ctl/cm") + Service(kCds, "/ctl/ContentDir"))),
         true, "uuid:a", "Shelf", "http://10.0.0.9:8200/ctl/ContentDir", kCds},
        {"a path beside the description", Root(Device(kMs, "uuid:a", "Shelf", Service(kCds, "cds/control"))),
         true, "uuid:a", "Shelf", "http://10.0.0.9:8200/desc/cds/control", kCds},
        {"URLBase wins over the location",
         Root(Device(kMs, "uuid:a", "Shelf", Service(kCds, "/cd")), "http://10.0.0.7:49152/"), true, "uuid:a",
         "Shelf", "http://10.0.0.7:49152/cd", kCds},
        {"an absolute control URL",
         Root(Device(kMs, "uuid:a", "Shelf", Service(kCds, "http://10.0.0.8:1/x"))), true, "uuid:a", "Shelf",
         "http://10.0.0.8:1/x", kCds},
        {"an embedded media server, version 2 of the directory",
         Root(Device("urn:schemas-upnp-org:device:Basic:1", "uuid:root", "Box", Service(kCm, "/r"),
                     Device("urn:schemas-upnp-org:device:MediaServer:2", "uuid:ms", " Media \n",
                            Service("urn:schemas-upnp-org:service:ContentDirectory:2", " /ms/cd ")))),
         true, "uuid:ms", "Media", "http://10.0.0.9:8200/ms/cd",
         "urn:schemas-upnp-org:service:ContentDirectory:2"},
        {"no ContentDirectory", Root(Device(kMs, "uuid:a", "Shelf", Service(kCm, "/cm"))), false, "", "", "",
         ""},
        {"no media server",
         Root(Device("urn:schemas-upnp-org:device:MediaRenderer:1", "uuid:a", "TV", Service(kCds, "/x"))),
         false, "", "", "", ""},
        {"no UDN",
         Root("<device><deviceType>" + kMs + "</deviceType><serviceList>" + Service(kCds, "/x") +
              "</serviceList></device>"),
         false, "", "", "", ""},
        {"a DTD",
         "<!DOCTYPE r [<!ENTITY n \"Shelf\">]>" + Root(Device(kMs, "uuid:a", "&n;", Service(kCds, "/x"))),
         false, "", "", "", ""},
        {"not XML", "<root><device>", false, "", "", "", ""},
        {"too long", Root(Device(kMs, "uuid:a", std::string(up::kMaxDescription, 'x'), Service(kCds, "/x"))),
         false, "", "", "", ""},
    };
    for (const Case& c : cases) {
        up::Description d;
        EXPECT_EQ(up::ReadDescription(kLocation, c.text, d), c.found) << c.what;
        if (!c.found) continue;
        EXPECT_EQ(d.facts.udn, c.udn) << c.what;
        EXPECT_EQ(d.facts.friendlyName, c.name) << c.what;
        EXPECT_EQ(d.facts.controlUrl, c.control) << c.what;
        // Stays the address the description was fetched from, even where URLBase or an absolute
        // address decided the control URL.
        EXPECT_EQ(d.facts.location, kLocation) << c.what;
        // The type is kept exactly as the server gave it, version included: a version 2 directory
        // is not turned into version 1.
        EXPECT_EQ(d.serviceType, c.serviceType) << c.what;
    }
}

TEST(UpnpSoap, AnswersFaultsAndTheirNumbers) {
    // The result is XML carried as escaped text inside XML, so reading the answer has to undo one
    // level of escaping. The spaces around 7 and the x are there for Number.
    const std::string browse =
        "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
        "<u:BrowseResponse xmlns:u=\"" +
        kCds +
        "\"><Result>&lt;DIDL-Lite&gt;&lt;item id=\"1\"/&gt;&lt;/DIDL-Lite&gt;</Result>"
        "<NumberReturned>1</NumberReturned><TotalMatches> 7 </TotalMatches><UpdateID>x</UpdateID>"
        "</u:BrowseResponse></s:Body></s:Envelope>";
    std::map<std::string, std::string> args;
    ASSERT_EQ(up::ReadSoapAnswer(browse, "Browse", args), 0);
    EXPECT_EQ(args["Result"], "<DIDL-Lite><item id=\"1\"/></DIDL-Lite>");
    // Number trims white space, and gives 0 both for text that is no number and for an argument
    // that is absent, so a caller cannot tell these from a real 0.
    EXPECT_EQ(up::Number(args, "NumberReturned"), 1u);
    EXPECT_EQ(up::Number(args, "TotalMatches"), 7u);
    EXPECT_EQ(up::Number(args, "UpdateID"), 0u) << "not a number";
    EXPECT_EQ(up::Number(args, "Missing"), 0u);

    // A map of its own, so that the refused answers below do not mix with the arguments already
    // read.
    std::map<std::string, std::string> other;
    // The answer is well formed but holds a BrowseResponse; it has to match the action that was
    // asked for.
    EXPECT_EQ(up::ReadSoapAnswer(browse, "GetSearchCapabilities", other), BDLNA_ERR_ANSWER)
        << "another action's";
    EXPECT_EQ(up::ReadSoapAnswer("<Envelope><Body/></Envelope>", "Browse", other), BDLNA_ERR_ANSWER);
    EXPECT_EQ(up::ReadSoapAnswer("not xml", "Browse", other), BDLNA_ERR_ANSWER);
    EXPECT_EQ(up::Escape("a<b>&\"c"), "a&lt;b&gt;&amp;&quot;c");
    // The action element must carry the service type as its namespace, which is why the type is
    // passed along with the action's name.
    EXPECT_NE(
        up::Envelope(kCds, "Browse", "<ObjectID>0</ObjectID>").find("<u:Browse xmlns:u=\"" + kCds + "\">"),
        std::string::npos);
}

TEST(UpnpHttp, FetchesAreCappedBoundedAndPlainHttpOnly) {
    // The first part of the path selects how the server behaves: plain, missing, tofile or
    // trickle.
    http_test::FaultServer server;
    ASSERT_TRUE(server.up());
    const std::string bytes = server.AddFile("desc.xml", 3000);
    const std::string base = server.Url("");
    std::string out;
    // Starts as true so that a successful fetch has to clear it. The later calls pass null, as the
    // flag is optional.
    bool fault = true;
    ASSERT_EQ(up::Http(base + "plain/desc.xml", nullptr, "", up::Limits{}, out, &fault), 0);
    EXPECT_EQ(out, bytes);
    EXPECT_FALSE(fault);

    // The first limit is the number of bytes accepted: the file has 3000 and the cap is 1000. Too
    // long an answer is BDLNA_ERR_ANSWER, while an answer that cannot be had at all is
    // BDLNA_ERR_NETWORK.
    EXPECT_EQ(up::Http(base + "plain/desc.xml", nullptr, "", up::Limits{1000}, out, nullptr),
              BDLNA_ERR_ANSWER)
        << "past the cap";
    EXPECT_EQ(up::Http(base + "missing/desc.xml", nullptr, "", up::Limits{}, out, nullptr),
              BDLNA_ERR_NETWORK);
    EXPECT_EQ(up::Http(base + "tofile/desc.xml", nullptr, "", up::Limits{}, out, nullptr), BDLNA_ERR_NETWORK)
        << "no redirection is followed";
    EXPECT_EQ(up::Http("file:///etc/passwd", nullptr, "", up::Limits{}, out, nullptr), BDLNA_ERR_INVALID);
    // Getting BDLNA_ERR_INVALID rather than BDLNA_ERR_NETWORK shows that the scheme itself was
    // refused, not that a connection failed.
    EXPECT_EQ(up::Http("https://127.0.0.1:1/x", nullptr, "", up::Limits{}, out, nullptr), BDLNA_ERR_INVALID);

    // The steady clock does not jump when the system time is set, so the measured time can be
    // relied on.
    const auto t0 = std::chrono::steady_clock::now();
    // The size limit is left at the usual one for SOAP answers, so that it is the short time
    // limits, 1 and 2, that end this fetch.
    EXPECT_EQ(
        up::Http(base + "trickle/desc.xml", nullptr, "", up::Limits{up::kMaxSoapAnswer, 1, 2}, out, nullptr),
        BDLNA_ERR_NETWORK)
        << "a server too slow ends in the transfer's time limit";
    // Far looser than the limits themselves, so that a busy machine does not fail the test, yet a
    // fetch that waited for the whole trickle would be noticed.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
    EXPECT_EQ(up::Http("http://127.0.0.1:" + std::to_string(http_test::FreePort()) + "/x", nullptr, "",
                       up::Limits{}, out, nullptr),
              BDLNA_ERR_NETWORK)
        << "nobody there";
}

}  // namespace
