// SPDX-License-Identifier: LicenseRef-Kestrom
// Clients that are slow, silent or send far too much: the simulator drops
// them, keeps serving the others, and what it remembers stays bounded.
#include "RawConnection.h"
#include "SimTestClient.h"

#include <vetis-sim/VetisSim.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace simtest;
using vetissim::VetisSim;

namespace {

std::string head(const std::string& extraHeaders)
{
    return "POST /platform/services/2.1/DictionaryService HTTP/1.1\r\nHost: 127.0.0.1\r\n"
           "Authorization: Basic c2ltLXVzZXI6c2ltLXBhc3N3b3Jk\r\nContent-Type: text/xml\r\n" +
           extraHeaders + "\r\n";
}

// An envelope of about `bytes` bytes that the service still answers.
std::string paddedUnits(std::size_t bytes)
{
    const std::string padding =
        "<!--" +
        std::string(bytes > unitsEnvelope().size() + 7 ? bytes - unitsEnvelope().size() - 7 : 0, 'p') + "-->";
    std::string text = unitsEnvelope();
    text.insert(text.find("<soapenv:Body>"), padding);
    return text;
}

std::string gzip(const std::string& text)
{
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

bool answersUnits(const HttpResult& r)
{
    Element root;
    return r.code == CURLE_OK && r.status == 200 && parse(r.body, root) && root.first(ns::dt, "unitList");
}

// Sends `start` at once, then `text` one byte at a time, faster than the idle
// time-out, until the server closes the connection or the text runs out.
class Trickler
{
public:
    Trickler(int port, const std::string& start, std::string text)
        : m_connection(port)
        , m_thread([this, start, text = std::move(text)] {
            if (!m_connection.send(start)) {
                m_refused = true;
                return;
            }
            for (std::size_t i = 0; i < text.size() && !m_quit; ++i) {
                if (!m_connection.send(std::string_view(text).substr(i, 1))) {
                    m_refused = true;
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        })
    {}
    ~Trickler()
    {
        m_quit = true;
        m_thread.join();
    }
    [[nodiscard]] bool refusedWithin(int ms)
    {
        for (int waited = 0; waited < ms && !m_refused; waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return m_refused;
    }

private:
    RawConnection m_connection;
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_refused{false};
    std::thread m_thread;
};

} // namespace

TEST(VetisSimHostileClients, SlowClientsAreDroppedWhileOthersAreServed)
{
    for (const bool https : {false, true}) {
        SCOPED_TRACE(https ? "https" : "http");
        vetissim::SimConfig config = quickConfig(https);
        config.limits.workers = 2;
        config.limits.idleTimeoutMs = 300;
        config.limits.keepAliveTimeoutMs = 300;
        // Above the idle time-out, so that the clients that keep sending (a byte
        // every 100 ms) are ended by this one; each holds a worker that long.
        config.limits.requestTimeoutMs = 700;
        VetisSim sim(config);
        ASSERT_TRUE(sim.start()) << sim.errorString();

        // More slow clients than workers: silent ones, and ones that stop half-way.
        std::vector<std::unique_ptr<RawConnection>> slow;
        for (int i = 0; i < 3; ++i) {
            slow.push_back(std::make_unique<RawConnection>(sim.port()));
            ASSERT_TRUE(slow.back()->connected());
        }
        if (!https) {
            for (const std::string& start : {std::string("POST /platform/services/2.1/Dicti"),
                                             head("Content-Length: 1000\r\n") + "<soapenv:Envelope"}) {
                slow.push_back(std::make_unique<RawConnection>(sim.port()));
                ASSERT_TRUE(slow.back()->send(start));
            }
        } else {
            slow.push_back(std::make_unique<RawConnection>(sim.port()));
            ASSERT_TRUE(slow.back()->send(std::string("\x16\x03\x01\x02\x00\x01", 6))); // half a hello
        }
        // Clients that keep sending, one byte at a time, never finishing.
        std::vector<std::unique_ptr<Trickler>> tricklers;
        if (!https) {
            tricklers.push_back(
                std::make_unique<Trickler>(sim.port(), "POST /platform/services/2.1/Dic",
                                           "tionaryService HTTP/1.1\r\nX-Long: " + std::string(1000, 'x')));
            tricklers.push_back(std::make_unique<Trickler>(sim.port(), head("Content-Length: 100000\r\n"),
                                                           std::string(1000, ' ')));
            tricklers.push_back(std::make_unique<Trickler>(
                sim.port(), head("Transfer-Encoding: chunked\r\n") + "400\r\n", std::string(1000, ' ')));
        }

        HttpOptions options;
        options.caFile = sim.caCertificatePath();
        options.timeoutMs = 30000;
        const HttpResult answer = post(sim.endpoint("DictionaryService"), unitsEnvelope(), options);
        EXPECT_TRUE(answersUnits(answer)) << answer.code << " " << answer.status;

        for (const auto& connection : slow)
            EXPECT_TRUE(connection->closedByServerWithin(10000));
        for (const auto& trickler : tricklers)
            EXPECT_TRUE(trickler->refusedWithin(10000));
        if (!https) {
            // The three that began a body are logged as not received in time, without most of it.
            int late = 0;
            for (const auto& r : sim.received()) {
                if (r.status == 408) {
                    ++late;
                    EXPECT_LE(r.body.size(), config.limits.maxRefusedBodyBytes);
                }
            }
            EXPECT_EQ(late, 3);
        }
        EXPECT_TRUE(answersUnits(post(sim.endpoint("DictionaryService"), unitsEnvelope(), options)));
    }
}

TEST(VetisSimHostileClients, OversizedRequestsAreRefusedAndNotKept)
{
    vetissim::SimConfig config = quickConfig();
    config.limits.maxBodyBytes = 64 * 1024;
    config.limits.maxHeadBytes = 8 * 1024;
    VetisSim sim(config);
    ASSERT_TRUE(sim.start());
    const std::string url = sim.endpoint("DictionaryService");

    // A body of the limit is taken; one byte more is not, and is not kept.
    const std::string atLimit = paddedUnits(64 * 1024);
    ASSERT_EQ(atLimit.size(), 64u * 1024u);
    EXPECT_TRUE(answersUnits(post(url, atLimit)));
    const std::string over = paddedUnits(64 * 1024 + 1);
    const HttpResult refused = post(url, over);
    EXPECT_TRUE(refused.code != CURLE_OK || refused.status == 413) << refused.status;
    auto log = sim.received();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].body, atLimit);
    EXPECT_EQ(log[1].status, 413);
    EXPECT_TRUE(log[1].body.empty());
    EXPECT_EQ(log[1].bodySize, over.size());

    // A chunked body has no length to refuse it by: it is cut off once past the limit.
    {
        RawConnection chunked(sim.port());
        ASSERT_TRUE(chunked.send(head("Transfer-Encoding: chunked\r\n")));
        const std::string chunk = "1000\r\n" + std::string(4096, 'c') + "\r\n";
        chunked.flood(chunk, 4u * 1024u * 1024u);
        EXPECT_TRUE(chunked.closedByServerWithin(10000));
    }
    // A small compressed body that unpacks to far more than the limit is cut off alike.
    const std::string bomb = gzip(std::string(8u * 1024u * 1024u, ' '));
    ASSERT_LT(bomb.size(), 64u * 1024u);
    {
        RawConnection packed(sim.port());
        ASSERT_TRUE(packed.send(
            head("Content-Encoding: gzip\r\nContent-Length: " + std::to_string(bomb.size()) + "\r\n") +
            bomb));
        EXPECT_TRUE(packed.closedByServerWithin(10000));
    }
    log = sim.received();
    ASSERT_EQ(log.size(), 4u);
    for (std::size_t i = 2; i < 4; ++i) {
        EXPECT_EQ(log[i].status, 413);
        EXPECT_TRUE(log[i].body.empty());
        EXPECT_GT(log[i].bodySize, config.limits.maxBodyBytes);
        EXPECT_LT(log[i].bodySize, config.limits.maxBodyBytes + 64 * 1024);
    }

    // An endless request line or header block is refused long before it ends.
    for (const auto& [start, filler] :
         {std::pair<std::string, std::string>{"POST /", std::string(4096, 'a')},
          std::pair<std::string, std::string>{"POST / HTTP/1.1\r\n", "X-Flood: 0123456789abcdef\r\n"}}) {
        RawConnection flood(sim.port());
        ASSERT_TRUE(flood.send(start));
        const std::size_t limit = 64u * 1024u * 1024u;
        EXPECT_LT(flood.flood(filler, limit), limit);
        EXPECT_TRUE(flood.closedByServerWithin(10000));
    }
    EXPECT_EQ(sim.received().size(), 4u);
    EXPECT_TRUE(answersUnits(post(url, unitsEnvelope())));
}

TEST(VetisSimHostileClients, TheRequestLogKeepsTheNewestWithinItsBounds)
{
    vetissim::SimConfig config = quickConfig();
    config.limits.maxLoggedRequests = 3;
    config.limits.maxLoggedBytes = 48 * 1024;
    VetisSim sim(config);
    ASSERT_TRUE(sim.start());
    const std::string url = sim.endpoint("DictionaryService");

    std::vector<std::string> sent;
    for (int count = 1; count <= 5; ++count) {
        sent.push_back(registryEnvelope("getUnitListRequest", listOptions(count, 0)));
        ASSERT_EQ(post(url, sent.back()).status, 200);
    }
    auto log = sim.received();
    ASSERT_EQ(log.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(log[i].body, sent[i + 2]);
    const auto countOf = [&] {
        std::string text;
        RawConnection get(sim.port());
        EXPECT_TRUE(get.send("GET /sim/received HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
        EXPECT_TRUE(get.closedByServerWithin(5000, &text));
        return text.substr(text.rfind("\r\n\r\n") + 4);
    };
    EXPECT_EQ(countOf(), "5");

    // By bytes: two bodies of 20 KiB fit, a third pushes the oldest out.
    sim.clearReceived();
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(post(url, paddedUnits(20 * 1024)).status, 200);
    log = sim.received();
    ASSERT_EQ(log.size(), 2u);
    // One larger than the whole log keeps the start of its body.
    const std::string big = paddedUnits(100 * 1024);
    ASSERT_EQ(post(url, big).status, 200);
    log = sim.received();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].bodySize, big.size());
    EXPECT_LT(log[0].body.size(), config.limits.maxLoggedBytes);
    EXPECT_GT(log[0].body.size(), 0u);
    EXPECT_EQ(big.compare(0, log[0].body.size(), log[0].body), 0);
    EXPECT_EQ(log[0].status, 200);

    // A refused request keeps only the start of its body.
    HttpOptions wrong;
    wrong.password = "wrong";
    const std::string refusedBody = paddedUnits(20 * 1024);
    EXPECT_EQ(post(url, refusedBody, wrong).status, 401);
    log = sim.received();
    EXPECT_EQ(log.back().status, 401);
    EXPECT_EQ(log.back().bodySize, refusedBody.size());
    EXPECT_EQ(log.back().body, refusedBody.substr(0, config.limits.maxRefusedBodyBytes));
    EXPECT_EQ(log.back().operation, "getUnitListRequest");
}

TEST(VetisSimHostileClients, ControlValuesAreCheckedAndItsListsBounded)
{
    vetissim::SimConfig config = quickConfig();
    config.limits.maxFaultRules = 2;
    config.limits.maxRejectedVsds = 1;
    VetisSim sim(config);
    ASSERT_TRUE(sim.start());
    const std::string url = sim.endpoint("DictionaryService");
    HttpOptions plain;
    plain.auth = false;
    auto control = [&](const std::string& query) {
        return post(sim.baseUrl() + "/sim/control?" + query, "", plain);
    };

    for (const char* bad : {"fault=soap-fault&times=abc", "fault=soap-fault&times=99999999999999999999",
                            "fault=soap-fault&times=-2", "fault=delay&delayMs=1e3", "fault=huge&hugeBytes=-1",
                            "fault=soap-fault&completeAfter=-5", "inProcessAfter=3x"}) {
        const HttpResult r = control(bad);
        EXPECT_EQ(r.status, 400) << bad;
        EXPECT_NE(r.body.find("bad value of "), std::string::npos) << bad;
    }
    // Nothing of the refused calls took effect.
    EXPECT_EQ(post(url, unitsEnvelope()).status, 200);
    const std::string submit =
        submitEnvelope(sim.config().apiKey, sim.config().issuerId,
                       vetDocumentListRequest(vetissim::known::kOwnEnterpriseGuid, 1, 0));
    Element root;
    ASSERT_TRUE(parse(post(sim.endpoint("ApplicationManagementService"), submit).body, root));
    EXPECT_EQ(root.textOf(ns::apl, "status"), "ACCEPTED");

    EXPECT_EQ(control("fault=soap-fault&operation=getPurposeListRequest").status, 200);
    EXPECT_EQ(control("fault=soap-fault&operation=getPurposeListRequest").status, 200);
    const HttpResult third = control("fault=soap-fault");
    EXPECT_EQ(third.status, 400);
    EXPECT_EQ(third.body, "too many fault rules");
    EXPECT_EQ(post(url, unitsEnvelope()).status, 200); // the refused rule is not there
    EXPECT_EQ(control("clear=faults").status, 200);
    EXPECT_EQ(control("fault=soap-fault").status, 200);
    EXPECT_EQ(post(url, unitsEnvelope()).status, 500);

    EXPECT_EQ(control("reject=" + sim.vsdUuids()[0]).status, 200);
    EXPECT_EQ(control("reject=" + sim.vsdUuids()[1]).status, 400);
}
