// SPDX-License-Identifier: LicenseRef-Kestrom
// The registry side of the simulator: credentials, paging, by-GUID answers,
// schema shape, prefix styles and the request log.
#include "SimTestClient.h"

#include "support/TestSupport.h"

#include <vetis-sim/VetisSim.h>

#include <gtest/gtest.h>

#include <fstream>
#include <set>

using namespace simtest;
using vetissim::PrefixStyle;
using vetissim::VetisSim;

namespace {

vetissim::SimConfig smallWorld()
{
    vetissim::SimConfig config;
    config.fixtures.vsdCount = 5;
    config.fixtures.bigLocalityStreets = 2500;
    return config;
}

const Element* listElement(const Element& root, const char* listName)
{
    return root.first(ns::dt, listName);
}

} // namespace

TEST(VetisSimRegistry, RequiresTheServiceCredentials)
{
    VetisSim sim(smallWorld());
    ASSERT_TRUE(sim.start()) << sim.errorString();
    const std::string url = sim.endpoint("DictionaryService");
    const std::string request = registryEnvelope("getUnitListRequest", listOptions(10, 0));

    HttpOptions none;
    none.auth = false;
    EXPECT_EQ(post(url, request, none).status, 401);
    HttpOptions wrong;
    wrong.password = "not-the-password";
    EXPECT_EQ(post(url, request, wrong).status, 401);
    HttpOptions userOnly;
    userOnly.password.clear();
    EXPECT_EQ(post(url, request, userOnly).status, 401);

    const HttpResult ok = post(url, request);
    ASSERT_EQ(ok.code, CURLE_OK);
    EXPECT_EQ(ok.status, 200);
    EXPECT_NE(ok.contentType.find("text/xml"), std::string::npos);

    const auto log = sim.received();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_TRUE(log[0].authorization.empty());
    EXPECT_EQ(log[0].status, 401);
    EXPECT_EQ(log[3].authorization, "Basic c2ltLXVzZXI6c2ltLXBhc3N3b3Jk");
    EXPECT_EQ(log[3].operation, "getUnitListRequest");
    EXPECT_EQ(log[3].operationNamespace, ns::ws);
    EXPECT_EQ(log[3].path, "/platform/services/2.1/DictionaryService");
    EXPECT_EQ(log[3].method, "POST");
    EXPECT_EQ(log[3].body, request);
    EXPECT_EQ(log[3].status, 200);
    EXPECT_EQ(log[3].header("content-type"), "text/xml; charset=utf-8");
    sim.clearReceived();
    EXPECT_TRUE(sim.received().empty());
}

TEST(VetisSimRegistry, PagesListsWithCountOffsetAndTotal)
{
    VetisSim sim(smallWorld());
    ASSERT_TRUE(sim.start());
    const std::string url = sim.endpoint("DictionaryService");

    Element root;
    ASSERT_TRUE(parse(post(url, registryEnvelope("getUnitListRequest", listOptions(4, 0))).body, root));
    const Element* page1 = listElement(root, "unitList");
    ASSERT_NE(page1, nullptr);
    EXPECT_EQ(page1->attr("count"), "4");
    EXPECT_EQ(page1->attr("offset"), "0");
    const int total = std::stoi(page1->attr("total"));
    ASSERT_GT(total, 4);
    EXPECT_EQ(page1->all(ns::dt, "unit").size(), 4u);

    ASSERT_TRUE(parse(post(url, registryEnvelope("getUnitListRequest", listOptions(4, 4))).body, root));
    const Element* page2 = listElement(root, "unitList");
    ASSERT_NE(page2, nullptr);
    EXPECT_EQ(page2->attr("offset"), "4");
    EXPECT_EQ(std::stoi(page2->attr("count")), total - 4);
    EXPECT_EQ(page2->all(ns::dt, "unit").size(), static_cast<std::size_t>(total - 4));

    // Past the end: an empty list that still says how many there are.
    ASSERT_TRUE(parse(post(url, registryEnvelope("getUnitListRequest", listOptions(4, 100))).body, root));
    EXPECT_EQ(listElement(root, "unitList")->attr("count"), "0");
    EXPECT_EQ(listElement(root, "unitList")->attr("total"), std::to_string(total));

    sim.setFaultOnOffsetOutOfRange(true);
    const HttpResult beyond = post(url, registryEnvelope("getUnitListRequest", listOptions(4, 100)));
    EXPECT_EQ(beyond.status, 500);
    ASSERT_TRUE(parse(beyond.body, root));
    EXPECT_NE(root.first(ns::soap, "Fault"), nullptr);
}

TEST(VetisSimRegistry, StreetsOfTheBigLocalityNeedSeveralPages)
{
    VetisSim sim(smallWorld());
    ASSERT_TRUE(sim.start());
    const std::string url = sim.endpoint("IkarService");
    std::set<std::string> guids;
    std::vector<int> counts;
    for (int offset = 0;; offset += 1000) {
        const std::string content = listOptions(1000, offset) + "<ikar:localityGuid>" +
                                    vetissim::known::kSamaraCityGuid + "</ikar:localityGuid>";
        Element root;
        ASSERT_TRUE(parse(post(url, registryEnvelope("getStreetListByLocalityRequest", content)).body, root));
        const Element* list = listElement(root, "streetList");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->attr("total"), "2500");
        const auto streets = list->all(ns::dt, "street");
        counts.push_back(static_cast<int>(streets.size()));
        for (const Element* s : streets) {
            guids.insert(s->textOf(ns::bs, "guid"));
            EXPECT_EQ(s->textOf(ns::dt, "localityGuid"), vetissim::known::kSamaraCityGuid);
        }
        if (streets.size() < 1000 || offset > 5000)
            break;
    }
    EXPECT_EQ(counts, (std::vector<int>{1000, 1000, 500}));
    EXPECT_EQ(guids.size(), 2500u);

    // A page larger than the service's limit is cut to it.
    const std::string content = listOptions(5000, 0) + "<ikar:localityGuid>" +
                                vetissim::known::kSamaraCityGuid + "</ikar:localityGuid>";
    Element root;
    ASSERT_TRUE(parse(post(url, registryEnvelope("getStreetListByLocalityRequest", content)).body, root));
    EXPECT_EQ(listElement(root, "streetList")->attr("count"), "1000");
}

TEST(VetisSimRegistry, ListsAreFilteredByTheirParent)
{
    VetisSim sim(smallWorld());
    ASSERT_TRUE(sim.start());
    Element root;
    const std::string regions =
        listOptions(1000, 0) + "<ikar:countryGuid>" + vetissim::known::kRussiaGuid + "</ikar:countryGuid>";
    ASSERT_TRUE(parse(
        post(sim.endpoint("IkarService"), registryEnvelope("getRegionListByCountryRequest", regions)).body,
        root));
    const auto found = root.all(ns::dt, "region");
    ASSERT_FALSE(found.empty());
    for (const Element* r : found)
        EXPECT_EQ(r->textOf(ns::dt, "countryGuid"), vetissim::known::kRussiaGuid);

    const std::string products = listOptions(1000, 0) + "<dt:productType>7</dt:productType>";
    ASSERT_TRUE(parse(
        post(sim.endpoint("ProductService"), registryEnvelope("getProductByTypeListRequest", products)).body,
        root));
    ASSERT_FALSE(root.all(ns::dt, "product").empty());
    for (const Element* p : root.all(ns::dt, "product"))
        EXPECT_EQ(p->textOf(ns::dt, "productType"), "7");

    const std::string entity = listOptions(100, 0) + "<dt:businessEntity><bs:guid>" +
                               vetissim::known::kOwnEntityGuid + "</bs:guid></dt:businessEntity>";
    ASSERT_TRUE(parse(
        post(sim.endpoint("EnterpriseService"), registryEnvelope("getActivityLocationListRequest", entity))
            .body,
        root));
    std::set<std::string> places;
    for (const Element* location : root.all(ns::dt, "location"))
        places.insert(location->child(ns::dt, "enterprise")->textOf(ns::bs, "guid"));
    EXPECT_EQ(places, (std::set<std::string>{vetissim::known::kOwnEnterpriseGuid,
                                             vetissim::known::kOwnSecondEnterpriseGuid}));

    // A parent filter the request leaves out is an incorrect request.
    const HttpResult missing = post(sim.endpoint("IkarService"),
                                    registryEnvelope("getDistrictListByRegionRequest", listOptions(10, 0)));
    EXPECT_EQ(missing.status, 500);
}

TEST(VetisSimRegistry, AnswersByGuidOrWithTheFaultsOfTheService)
{
    VetisSim sim(smallWorld());
    ASSERT_TRUE(sim.start());
    const std::string url = sim.endpoint("EnterpriseService");
    Element root;
    const HttpResult found = post(
        url, registryEnvelope("getBusinessEntityByGuidRequest",
                              std::string("<bs:guid>") + vetissim::known::kOwnEntityGuid + "</bs:guid>"));
    ASSERT_EQ(found.status, 200);
    ASSERT_TRUE(parse(found.body, root));
    const Element* response = root.first(ns::ws, "getBusinessEntityByGuidResponse");
    ASSERT_NE(response, nullptr);
    const Element* entity = response->child(ns::dt, "businessEntity");
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->textOf(ns::bs, "guid"), vetissim::known::kOwnEntityGuid);
    EXPECT_EQ(entity->child(ns::dt, "name")->text, "ООО \"Заря\"");
    EXPECT_FALSE(entity->child(ns::dt, "inn")->text.empty());

    const HttpResult malformed =
        post(url, registryEnvelope("getEnterpriseByGuidRequest", "<bs:guid>12345</bs:guid>"));
    EXPECT_EQ(malformed.status, 500);
    ASSERT_TRUE(parse(malformed.body, root));
    const Element* fault = root.first(ns::soap, "Fault");
    ASSERT_NE(fault, nullptr);
    EXPECT_EQ(fault->child("", "faultcode")->text, "soapenv:Client");
    EXPECT_EQ(root.first("http://api.vetrf.ru/schema/cdm/base/ws-definitions", "incorrectRequestFault") !=
                  nullptr,
              true);
    EXPECT_FALSE(root.first(ns::bs, "error")->attr("code").empty());

    const HttpResult unknown =
        post(url, registryEnvelope("getEnterpriseByGuidRequest",
                                   "<bs:guid>00000000-0000-4000-8000-000000000000</bs:guid>"));
    EXPECT_EQ(unknown.status, 500);
    ASSERT_TRUE(parse(unknown.body, root));
    EXPECT_NE(root.first("http://api.vetrf.ru/schema/cdm/base/ws-definitions", "entityNotFoundFault"),
              nullptr);

    // An operation posted to another service's endpoint is refused.
    const HttpResult misplaced =
        post(sim.endpoint("IkarService"), registryEnvelope("getUnitListRequest", listOptions(10, 0)));
    EXPECT_EQ(misplaced.status, 500);
    // So is a body that is not XML.
    EXPECT_EQ(post(url, "not xml at all").status, 500);
}

TEST(VetisSimRegistry, RegistryAnswersFollowTheSchemas)
{
    vetissim::SimConfig config = smallWorld();
    config.fixtures.schema20Only = true;
    config.fixtures.bigLocalityStreets = 20;
    VetisSim sim(config);
    ASSERT_TRUE(sim.start());
    const std::string dictionary = schemaFolder() + "2.0-last/dictionary_v2.0.xsd";
    struct Case
    {
        const char* service;
        const char* operation;
        std::string content;
        const char* list;
    };
    const std::string all = listOptions(1000, 0);
    const std::vector<Case> cases{
        {"IkarService", "getAllCountryListRequest", all, "countryList"},
        {"IkarService", "getRegionListByCountryRequest",
         all + "<ikar:countryGuid>" + vetissim::known::kRussiaGuid + "</ikar:countryGuid>", "regionList"},
        {"IkarService", "getLocalityListByRegionRequest",
         all + "<ikar:regionGuid>" + vetissim::known::kSamaraRegionGuid + "</ikar:regionGuid>",
         "localityList"},
        {"IkarService", "getStreetListByLocalityRequest",
         all + "<ikar:localityGuid>" + vetissim::known::kSamaraCityGuid + "</ikar:localityGuid>",
         "streetList"},
        {"DictionaryService", "getUnitListRequest", all, "unitList"},
        {"DictionaryService", "getPurposeListRequest", all, "purposeList"},
        {"DictionaryService", "getDiseaseListRequest", all, "diseaseList"},
        {"DictionaryService", "getResearchMethodListRequest", all, "researchMethodList"},
        {"ProductService", "getProductByTypeListRequest", all + "<dt:productType>1</dt:productType>",
         "productList"},
        {"ProductService", "getProductItemListRequest", all, "productItemList"},
        {"EnterpriseService", "getBusinessEntityListRequest", all + "<dt:businessEntity></dt:businessEntity>",
         "businessEntityList"},
        {"EnterpriseService", "getRussianEnterpriseListRequest", all, "enterpriseList"},
    };
    for (const Case& c : cases) {
        const HttpResult answer = post(sim.endpoint(c.service), registryEnvelope(c.operation, c.content));
        ASSERT_EQ(answer.status, 200) << c.operation << answer.body;
        Element root;
        ASSERT_TRUE(parse(answer.body, root));
        ASSERT_NE(listElement(root, c.list), nullptr) << c.operation;
        EXPECT_FALSE(listElement(root, c.list)->children.empty()) << c.operation;
        EXPECT_EQ(validateFragment(answer.body, ns::dt, c.list, dictionary), "") << c.operation;
    }
}

namespace {

// The tree as a reader that goes by namespace sees it: prefixes left out.
void flatten(const Element& e, std::string& out)
{
    out += '{' + e.ns + '}' + e.name;
    for (const auto& [k, v] : e.attrs)
        out += ' ' + k + '=' + v;
    out += '[' + e.text + ']';
    for (const Element& c : e.children)
        flatten(c, out);
    out += ';';
}

} // namespace

TEST(VetisSimRegistry, ThePrefixStylesCarryTheSameElements)
{
    VetisSim sim(smallWorld());
    ASSERT_TRUE(sim.start());
    const std::string url = sim.endpoint("EnterpriseService");
    const std::string request =
        registryEnvelope("getBusinessEntityListRequest", listOptions(3, 0) + "<dt:businessEntity/>");
    std::vector<std::string> texts;
    std::vector<std::string> flat;
    for (PrefixStyle style : {PrefixStyle::Usual, PrefixStyle::Default, PrefixStyle::Generated}) {
        sim.setPrefixStyle(style);
        const HttpResult answer = post(url, request);
        ASSERT_EQ(answer.status, 200);
        Element root;
        ASSERT_TRUE(parse(answer.body, root));
        std::string f;
        flatten(root, f);
        flat.push_back(f);
        texts.push_back(answer.body);
    }
    EXPECT_EQ(flat[0], flat[1]);
    EXPECT_EQ(flat[0], flat[2]);
    // The spellings really differ.
    EXPECT_NE(texts[0].find("<dt:businessEntity>"), std::string::npos);
    EXPECT_NE(texts[0].find("<v2:getBusinessEntityListResponse"), std::string::npos);
    EXPECT_NE(texts[0].find("<SOAP-ENV:Body"), std::string::npos);
    EXPECT_EQ(texts[1].find("<dt:"), std::string::npos);
    EXPECT_NE(texts[1].find("<businessEntity"), std::string::npos);
    EXPECT_NE(texts[1].find("xmlns=\"http://api.vetrf.ru/schema/cdm/dictionary/v2\""), std::string::npos);
    EXPECT_EQ(texts[2].find("<dt:"), std::string::npos);
    EXPECT_NE(texts[2].find("<ns1:"), std::string::npos);
    EXPECT_NE(texts[2].find("<ns2:"), std::string::npos);
}

TEST(VetisSimRegistry, FixtureFilesExtendAndReplaceTheBuiltInData)
{
    testsupport::TempFolder folder;
    {
        std::ofstream unit(folder.file(QStringLiteral("units.xml")).toStdString());
        unit << "<dt:unitList xmlns:dt=\"http://api.vetrf.ru/schema/cdm/dictionary/v2\" "
                "xmlns:bs=\"http://api.vetrf.ru/schema/cdm/base\"><dt:unit><bs:uuid>11111111-1111-4111-8111-"
                "111111111111</bs:uuid><bs:guid>22222222-2222-4222-8222-222222222222</bs:guid>"
                "<dt:name>бочка</dt:name></dt:unit><dt:unit><bs:guid>"
             << vetissim::known::kKilogramGuid
             << "</bs:guid><dt:name>килограммы</dt:name></dt:unit></dt:unitList>";
    }
    vetissim::SimConfig config = smallWorld();
    config.fixtures.fixturesDir = folder.path().toStdString();
    VetisSim sim(config);
    ASSERT_TRUE(sim.start()) << sim.errorString();
    Element root;
    ASSERT_TRUE(parse(post(sim.endpoint("DictionaryService"),
                           registryEnvelope("getUnitByGuidRequest",
                                            "<bs:guid>22222222-2222-4222-8222-222222222222</bs:guid>"))
                          .body,
                      root));
    EXPECT_EQ(root.first(ns::dt, "unit")->textOf(ns::dt, "name"), "бочка");
    ASSERT_TRUE(
        parse(post(sim.endpoint("DictionaryService"),
                   registryEnvelope("getUnitByGuidRequest",
                                    std::string("<bs:guid>") + vetissim::known::kKilogramGuid + "</bs:guid>"))
                  .body,
              root));
    EXPECT_EQ(root.first(ns::dt, "unit")->textOf(ns::dt, "name"), "килограммы");

    // The files change the data of the double that read them, not of one of the
    // same options without them.
    VetisSim plain(smallWorld());
    ASSERT_TRUE(plain.start()) << plain.errorString();
    ASSERT_TRUE(
        parse(post(plain.endpoint("DictionaryService"),
                   registryEnvelope("getUnitByGuidRequest",
                                    std::string("<bs:guid>") + vetissim::known::kKilogramGuid + "</bs:guid>"))
                  .body,
              root));
    EXPECT_EQ(root.first(ns::dt, "unit")->textOf(ns::dt, "name"), "кг");
    EXPECT_EQ(post(plain.endpoint("DictionaryService"),
                   registryEnvelope("getUnitByGuidRequest",
                                    "<bs:guid>22222222-2222-4222-8222-222222222222</bs:guid>"))
                  .status,
              500);

    std::ofstream broken(folder.file(QStringLiteral("broken.xml")).toStdString());
    broken << "<dt:unitList>";
    broken.close();
    VetisSim refused(config);
    EXPECT_FALSE(refused.start());
    EXPECT_NE(refused.errorString().find("broken.xml"), std::string::npos);
}
