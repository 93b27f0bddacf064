// `#[kestrel(?Send)]` on a single thread: the futures hold `Rc`s across
// awaits, so they run under `tokio::task::spawn_local` on a `LocalSet`.
// The board is neither `Send` nor `Sync`; its default methods compile only
// if `?Send` adds no `Sync` or `Send` bound on `Self`.
#![deny(warnings)]

use std::cell::{Cell, RefCell};
use std::rc::Rc;

use kestrel::kestrel;
use tokio::sync::{oneshot, Notify};
use tokio::task::LocalSet;

#[kestrel(?Send)]
trait Board {
    async fn post(&self, author: Rc<str>, text: &str) -> usize;
    async fn posts(&self) -> Vec<(Rc<str>, String)>;

    async fn post_all(&self, author: Rc<str>, texts: Vec<&str>) -> usize {
        let mut last = 0;
        for text in texts {
            last = self.post(Rc::clone(&author), text).await;
            tokio::task::yield_now().await;
        }
        last
    }

    async fn by(&self, author: &str) -> Vec<String> {
        let posts = self.posts().await;
        posts.into_iter().filter(|(who, _)| &**who == author).map(|(_, text)| text).collect()
    }

    // By-value `Rc` receiver: the future is `'static`, for `spawn_local`.
    async fn relay(self: Rc<Self>, author: Rc<str>, gate: Rc<Notify>, texts: Vec<String>) -> usize {
        let mut count = 0;
        for text in &texts {
            self.post(Rc::clone(&author), text).await;
            count += 1;
            gate.notified().await;
        }
        count
    }
}

#[derive(Default)]
struct Wall {
    posts: RefCell<Vec<(Rc<str>, String)>>,
    polls: Cell<u32>,
}

#[kestrel(?Send)]
impl Board for Wall {
    async fn post(&self, author: Rc<str>, text: &str) -> usize {
        self.polls.set(self.polls.get() + 1);
        tokio::task::yield_now().await;
        let mut posts = self.posts.borrow_mut();
        posts.push((author, text.to_owned()));
        posts.len()
    }

    async fn posts(&self) -> Vec<(Rc<str>, String)> {
        self.posts.borrow().clone()
    }
}

fn current_thread() -> tokio::runtime::Runtime {
    tokio::runtime::Builder::new_current_thread().enable_time().build().unwrap()
}

#[test]
fn local_tasks_share_a_board_through_rc_dyn() {
    let local = LocalSet::new();
    current_thread().block_on(local.run_until(async {
        let board: Rc<dyn Board> = Rc::new(Wall::default());
        let mut tasks = Vec::new();
        for who in ["ann", "bob", "cy"] {
            let board = Rc::clone(&board);
            tasks.push(tokio::task::spawn_local(async move {
                let author: Rc<str> = Rc::from(who);
                let texts = vec!["hi", "news", "bye"];
                let last = board.post_all(Rc::clone(&author), texts).await;
                // `author` is still shared: the board holds three clones.
                (last, Rc::strong_count(&author))
            }));
        }
        let mut lasts = Vec::new();
        for task in tasks {
            let (last, owners) = task.await.unwrap();
            assert_eq!(owners, 4);
            lasts.push(last);
        }
        lasts.sort_unstable();
        assert_eq!(*lasts.last().unwrap(), 9, "the last post is the ninth: {lasts:?}");

        for who in ["ann", "bob", "cy"] {
            assert_eq!(board.by(who).await, ["hi", "news", "bye"], "{who}");
        }
        assert_eq!(board.posts().await.len(), 9);
    }));
}

#[tokio::test]
async fn a_suspended_local_future_keeps_its_state() {
    let wall = Rc::new(Wall::default());
    let gate = Rc::new(Notify::new());
    let author: Rc<str> = Rc::from("dee");
    let texts = vec!["one".to_owned(), "two".to_owned()];

    let local = LocalSet::new();
    local
        .run_until(async {
            let relay = tokio::task::spawn_local(Rc::clone(&wall).relay(Rc::clone(&author), Rc::clone(&gate), texts));
            // Each step stops at the gate with one more post on the wall,
            // and with its own clones of the wall and the author alive.
            for posted in 1..=2 {
                let (seen_tx, seen_rx) = oneshot::channel();
                let watcher = Rc::clone(&wall);
                tokio::task::spawn_local(async move {
                    while watcher.posts.borrow().len() < posted {
                        tokio::task::yield_now().await;
                    }
                    seen_tx.send(watcher.posts.borrow().len()).unwrap();
                });
                assert_eq!(seen_rx.await.unwrap(), posted);
                assert_eq!(Rc::strong_count(&author), 2 + posted, "step {posted}");
                assert!(Rc::strong_count(&wall) >= 2, "the relay holds the wall");
                gate.notify_one();
            }
            assert_eq!(relay.await.unwrap(), 2);
        })
        .await;

    // The finished relay dropped everything it held.
    assert_eq!(Rc::strong_count(&wall), 1);
    assert_eq!(Rc::strong_count(&author), 3);
    assert_eq!(Rc::strong_count(&gate), 1);
    assert_eq!(wall.polls.get(), 2);
    assert_eq!(wall.by("dee").await, ["one", "two"]);
}
