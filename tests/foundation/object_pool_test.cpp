// The generic pool with a small item type: set-up, lending, returning.
#include "foundation/object_pool.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/engine/engine.h"

namespace juggle {
namespace {

// The pools lend the same item type, but each passes itself as the template argument and so has
// its own static state. UnusedPool is never set up, which lets a test call a pool that does not
// exist.
class Token : public Behaviour {};
class TokenPool : public ObjectPool<TokenPool, Token> {};
class OtherTokenPool : public ObjectPool<OtherTokenPool, Token> {};
class UnusedPool : public ObjectPool<UnusedPool, Token> {};

// Builds one copy under the parent it is given. The Token component is what the pool hands out,
// and a template without it is refused, as the last test shows.
GameObject& MakeToken(Scene&, Transform* parent) {
  GameObject& go = CreateGameObject("Token", parent);
  go.AddComponent<Token>();
  return go;
}

// Made as a scene builder does: the fields are set before the pool's set-up runs.
template <typename Pool>
Pool& MakePool(Engine& engine, int count, Template tmpl = &MakeToken) {
  // Without the hold, AddComponent would run the set-up at once, before the template and the count
  // are assigned. Releasing the hooks fills the pool, so it is ready when this function returns.
  engine.HoldHooks();
  auto& pool = CreateGameObject(TypeName<Pool>()).template AddComponent<Pool>();
  pool._Prefab = std::move(tmpl);
  pool._MaxCount = count;
  engine.ReleaseHooks();
  return pool;
}

// The state of a copy at rest: a child of the pool's object and switched off.
void ExpectStowed(const Token& t, const Component& pool) {
  EXPECT_EQ(t.transform().parent(), &pool.transform());
  EXPECT_FALSE(t.gameObject().activeSelf());
}

TEST(ObjectPoolTest, SetUpCopiesTheTemplateUnderThePoolInactive) {
  Engine engine;
  const std::size_t before = engine.Objects().size();
  TokenPool& pool = MakePool<TokenPool>(engine, 10);
  // Ten copies and the pool's own object make 11; the template leaves no extra object in the
  // scene.
  EXPECT_EQ(engine.Objects().size(), before + 11);
  EXPECT_EQ(TokenPool::GetMaxCount(), 10);
  EXPECT_EQ(TokenPool::GetAvailableCount(), 10);
  ASSERT_EQ(pool.transform().childCount(), 10u);
  for (Transform* child : pool.transform().children()) {
    EXPECT_FALSE(child->gameObject().activeSelf());
    EXPECT_NE(child->gameObject().GetComponent<Token>(), nullptr);
  }
}

TEST(ObjectPoolTest, LendsUntilEmptyThenNullWithoutLoggingOrGrowing) {
  Engine engine;
  TokenPool& pool = MakePool<TokenPool>(engine, 10);
  LogCapture cap;
  std::set<Token*> lent;
  for (int i = 0; i < 10; ++i) {
    Token* t = TokenPool::ProvideSingle();
    // Has to be an ASSERT, since the next lines dereference the pointer.
    ASSERT_NE(t, nullptr);
    ExpectStowed(*t, pool);  // neither shown nor moved: the caller does that
    lent.insert(t);
  }
  // A set drops duplicates, so ten entries prove that ten different copies were lent.
  EXPECT_EQ(lent.size(), 10u);
  EXPECT_EQ(TokenPool::ProvideSingle(), nullptr);
  EXPECT_EQ(TokenPool::GetAvailableCount(), 0);
  EXPECT_EQ(pool.transform().childCount(), 10u);
  EXPECT_EQ(cap.Lines().size(), 0u);
}

TEST(ObjectPoolTest, ReturnedCopiesGoToTheBackAndAreUsedInRotation) {
  Engine engine;
  TokenPool& pool = MakePool<TokenPool>(engine, 3);
  Token* a = TokenPool::ProvideSingle();
  GameObject& elsewhere = CreateGameObject("UI Root");
  elsewhere.transform().SetPosition({5, 5, 0});
  // Under a parent at (5, 5, 0) the local position (1, 2, 0) comes to (6, 7, 0) in the world,
  // which is the value checked after the return.
  a->transform().SetParent(&elsewhere.transform(), false);
  a->transform().SetLocalPosition({1, 2, 0});
  a->gameObject().SetActive(true);

  EXPECT_TRUE(TokenPool::ReturnSingle(a));
  ExpectStowed(*a, pool);
  EXPECT_EQ(a->transform().position(), (Vec3{6, 7, 0}));  // world placement kept
  EXPECT_EQ(TokenPool::GetAvailableCount(), 3);

  // The returned copy is now behind the two that were never lent, so it comes out on the third
  // request.
  Token* b = TokenPool::ProvideSingle();
  Token* c = TokenPool::ProvideSingle();
  EXPECT_NE(b, a);
  EXPECT_NE(c, a);
  EXPECT_EQ(TokenPool::ProvideSingle(), a);
}

TEST(ObjectPoolTest, ReturningTwiceAForeignCopyOrNothingIsRefused) {
  Engine engine;
  MakePool<TokenPool>(engine, 2);
  MakePool<OtherTokenPool>(engine, 2);
  Token* mine = TokenPool::ProvideSingle();
  // With this copy out, one is left in the other pool, so the probe below receives exactly one.
  Token* theirs = OtherTokenPool::ProvideSingle();
  Token* stillIn = nullptr;
  {
    std::vector<Token*> probe;
    OtherTokenPool::ProvideAll(probe);  // take the other pool's last copy out and back in to see one at rest
    stillIn = probe.at(0);
    OtherTokenPool::ReturnSingle(stillIn);
  }

  EXPECT_FALSE(TokenPool::ReturnSingle(theirs));  // another pool's copy: try the next pool
  EXPECT_TRUE(OtherTokenPool::ReturnSingle(theirs));
  EXPECT_FALSE(TokenPool::ReturnSingle(stillIn));  // never handed out by this pool
  EXPECT_FALSE(TokenPool::ReturnSingle(static_cast<Token*>(nullptr)));
  EXPECT_TRUE(TokenPool::ReturnSingle(mine));
  EXPECT_EQ(TokenPool::GetAvailableCount(), 2);
  EXPECT_FALSE(TokenPool::ReturnSingle(mine));  // twice
  // Accepting the copy twice would bring the count to 3 and let the same copy be lent to two
  // callers at once.
  EXPECT_EQ(TokenPool::GetAvailableCount(), 2);
  EXPECT_EQ(OtherTokenPool::GetAvailableCount(), 2);
}

TEST(ObjectPoolTest, ProvideAllHandsOutEveryAvailableCopyInOrder) {
  Engine engine;
  TokenPool& pool = MakePool<TokenPool>(engine, 4);
  Token* first = TokenPool::ProvideSingle();
  std::vector<Ref<Token>> marks{Ref<Token>(first)};  // the list keeps what it held
  // One copy is already out, so three are added behind the entry the list held, which makes four.
  TokenPool::ProvideAll(marks);
  ASSERT_EQ(marks.size(), 4u);
  // Lent copies stay children of the pool until the caller moves them, so the sibling index still
  // shows the order they were made in. Index 0 is the copy taken first.
  for (std::size_t i = 1; i < marks.size(); ++i) EXPECT_EQ(marks[i]->transform().GetSiblingIndex(), int(i));
  EXPECT_EQ(TokenPool::GetAvailableCount(), 0);
  EXPECT_EQ(TokenPool::ProvideSingle(), nullptr);
  TokenPool::ProvideAll(marks);  // nothing left: nothing added
  EXPECT_EQ(marks.size(), 4u);
  TokenPool::ReturnAll();
  EXPECT_EQ(TokenPool::GetAvailableCount(), 4);
  for (auto& m : marks) ExpectStowed(*m, pool);
}

TEST(ObjectPoolTest, ReturnAllTouchesNothingWhenNoneIsOutElseStowsEveryCopy) {
  Engine engine;
  TokenPool& pool = MakePool<TokenPool>(engine, 5);
  Token* atRest = TokenPool::ProvideSingle();
  TokenPool::ReturnSingle(atRest);
  atRest->gameObject().SetActive(true);  // someone showed a copy that is in the pool
  // Nothing is out, so this must leave at once. The copy that was switched on by hand stays on,
  // which is how the test sees that no copy was touched.
  TokenPool::ReturnAll();
  EXPECT_TRUE(atRest->gameObject().activeSelf());

  GameObject& root = CreateGameObject("UI Root");
  Token* a = TokenPool::ProvideSingle();
  Token* b = TokenPool::ProvideSingle();
  for (Token* t : {a, b}) {
    t->transform().SetParent(&root.transform());
    t->gameObject().SetActive(true);
  }
  // Two copies are out now, so all five are stowed, including the one switched on by hand that
  // never left the pool.
  TokenPool::ReturnAll();
  EXPECT_EQ(TokenPool::GetAvailableCount(), TokenPool::GetMaxCount());
  for (Transform* child : pool.transform().children()) EXPECT_FALSE(child->gameObject().activeSelf());
  EXPECT_EQ(pool.transform().childCount(), 5u);
  EXPECT_EQ(root.transform().childCount(), 0u);
}

TEST(ObjectPoolTest, ACopyDestroyedWhileLentIsDroppedNotReturned) {
  Engine engine;
  MakePool<TokenPool>(engine, 3);
  GameObject& level = CreateGameObject("Level root");
  Token* t = TokenPool::ProvideSingle();
  TokenPool::ProvideSingle();
  // Once moved under the level, the copy is destroyed together with it. The other lent copy stays
  // under the pool and survives.
  t->transform().SetParent(&level.transform());
  Destroy(&level);
  engine.Frame(1.0 / 60);
  TokenPool::ReturnAll();
  // Of three copies one is gone, one came back and one was never lent, so 2 are available. The
  // destroyed one must not return to the queue as a dangling entry.
  EXPECT_EQ(TokenPool::GetAvailableCount(), 2);
}

TEST(ObjectPoolTest, WithoutARegisteredPoolEveryOperationAnswersNothing) {
  Engine engine;
  std::vector<Token*> list;
  // A real Token that no pool made, so the refusal below is not simply the answer to a null
  // pointer.
  Token* stray = &CreateGameObject("stray").AddComponent<Token>();
  EXPECT_EQ(UnusedPool::ProvideSingle(), nullptr);
  UnusedPool::ProvideAll(list);
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(UnusedPool::ReturnSingle(stray));
  UnusedPool::ReturnAll();
  EXPECT_EQ(UnusedPool::GetAvailableCount(), 0);
  EXPECT_EQ(UnusedPool::GetMaxCount(), 0);
}

TEST(ObjectPoolTest, ABadTemplateLeavesThePoolEmptyWithAnError) {
  Engine engine;
  LogCapture cap;
  MakePool<TokenPool>(engine, 3, Template{});
  EXPECT_EQ(cap.Count(LogLevel::Error, "has no template to copy"), 1);
  EXPECT_EQ(TokenPool::GetAvailableCount(), 0);
  // The next part sets up another TokenPool, so the first has to be gone by then. Destroy takes
  // effect during the frame that follows.
  Destroy(&TokenPool::Instance()->gameObject());
  engine.Frame(1.0 / 60);

  cap.Clear();
  MakePool<TokenPool>(
      engine, 3, [](Scene&, Transform* parent) -> GameObject& { return CreateGameObject("Plain", parent); });
  EXPECT_EQ(cap.Count(LogLevel::Error, "has no Token component"), 1);
  EXPECT_EQ(TokenPool::GetAvailableCount(), 0);
  EXPECT_EQ(TokenPool::ProvideSingle(), nullptr);
}

}  // namespace
}  // namespace juggle
