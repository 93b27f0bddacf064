// One service behind `Arc<dyn Trait>`, shared by many tasks of a
// multi-thread runtime. `tokio::spawn` accepts only `Send + 'static`
// futures, so every spawn below is also a compile-time check that the
// rewritten methods (required ones, default ones, overridden ones) return
// `Send` futures; the results check that concurrent calls through the
// object run the right bodies with the right arguments.
#![deny(warnings)]

use std::collections::BTreeMap;
use std::sync::Arc;
use std::time::Duration;

use kestrel::kestrel;
use tokio::sync::{mpsc, oneshot, Mutex};
use tokio::task::JoinHandle;

#[kestrel]
trait Ledger: Send + Sync {
    async fn deposit(&self, account: &str, amount: u64) -> u64;
    async fn withdraw(&self, account: &str, amount: u64) -> Result<u64, String>;
    async fn balance(&self, account: &str) -> u64;
    async fn accounts(&self) -> Vec<String>;

    // Default bodies that call the required methods through `self`.
    async fn transfer(&self, from: &str, to: &str, amount: u64) -> Result<(), String> {
        self.withdraw(from, amount).await?;
        self.deposit(to, amount).await;
        Ok(())
    }

    async fn total(&self) -> u64 {
        let mut sum = 0;
        for name in self.accounts().await {
            sum += self.balance(&name).await;
        }
        sum
    }

    // A default body that calls another default body.
    async fn sweep(&self, into: &str) -> u64 {
        let mut moved = 0;
        for name in self.accounts().await {
            if name == into {
                continue;
            }
            let amount = self.balance(&name).await;
            if self.transfer(&name, into, amount).await.is_ok() {
                moved += amount;
            }
        }
        moved
    }

    // Takes the shared object by value, so its future is `'static` and
    // can be handed to `tokio::spawn` as it is.
    async fn serve(self: Arc<Self>, mut requests: mpsc::Receiver<Request>) -> usize {
        let mut served = 0;
        while let Some(request) = requests.recv().await {
            let reply = match request.op {
                Op::Deposit(amount) => Ok(self.deposit(&request.account, amount).await),
                Op::Withdraw(amount) => self.withdraw(&request.account, amount).await,
            };
            let _ = request.reply.send(reply);
            served += 1;
        }
        served
    }
}

struct Request {
    account: String,
    op: Op,
    reply: oneshot::Sender<Result<u64, String>>,
}

enum Op {
    Deposit(u64),
    Withdraw(u64),
}

#[derive(Default)]
struct Bank {
    accounts: Mutex<BTreeMap<String, u64>>,
}

#[kestrel]
impl Ledger for Bank {
    async fn deposit(&self, account: &str, amount: u64) -> u64 {
        let mut accounts = self.accounts.lock().await;
        // Hold the guard across a suspension, so that tasks interleave here
        // and the guard must be sendable between worker threads.
        tokio::task::yield_now().await;
        let balance = accounts.entry(account.to_owned()).or_insert(0);
        *balance += amount;
        *balance
    }

    async fn withdraw(&self, account: &str, amount: u64) -> Result<u64, String> {
        let mut accounts = self.accounts.lock().await;
        tokio::task::yield_now().await;
        match accounts.get_mut(account) {
            Some(balance) if *balance >= amount => {
                *balance -= amount;
                Ok(*balance)
            }
            Some(balance) => Err(format!("{account}: balance {balance} is below {amount}")),
            None => Err(format!("{account}: no such account")),
        }
    }

    async fn balance(&self, account: &str) -> u64 {
        tokio::time::sleep(Duration::from_micros(50)).await;
        self.accounts.lock().await.get(account).copied().unwrap_or(0)
    }

    async fn accounts(&self) -> Vec<String> {
        self.accounts.lock().await.keys().cloned().collect()
    }
}

// Overrides one default method and keeps the others.
struct Frozen(Bank);

#[kestrel]
impl Ledger for Frozen {
    async fn deposit(&self, account: &str, amount: u64) -> u64 {
        self.0.deposit(account, amount).await
    }

    async fn withdraw(&self, account: &str, amount: u64) -> Result<u64, String> {
        self.0.withdraw(account, amount).await
    }

    async fn balance(&self, account: &str) -> u64 {
        self.0.balance(account).await
    }

    async fn accounts(&self) -> Vec<String> {
        self.0.accounts().await
    }

    async fn transfer(&self, from: &str, _to: &str, _amount: u64) -> Result<(), String> {
        Err(format!("{from}: frozen"))
    }
}

async fn join_all<T>(handles: Vec<JoinHandle<T>>) -> Vec<T> {
    let mut out = Vec::with_capacity(handles.len());
    for handle in handles {
        out.push(handle.await.expect("task panicked"));
    }
    out
}

#[tokio::test(flavor = "multi_thread", worker_threads = 4)]
async fn concurrent_calls_through_one_object() {
    let ledger: Arc<dyn Ledger> = Arc::new(Bank::default());
    let mut handles = Vec::new();
    for task in 0..8u64 {
        let ledger = Arc::clone(&ledger);
        handles.push(tokio::spawn(async move {
            let account = format!("acct{}", task % 3);
            for _ in 0..25 {
                ledger.deposit(&account, task + 1).await;
            }
        }));
    }
    join_all(handles).await;

    // acct0 gets tasks 0, 3, 6; acct1 tasks 1, 4, 7; acct2 tasks 2, 5.
    let expected = [("acct0", 25 * (1 + 4 + 7)), ("acct1", 25 * (2 + 5 + 8)), ("acct2", 25 * (3 + 6))];
    for (account, want) in expected {
        assert_eq!(ledger.balance(account).await, want, "{account}");
    }
    assert_eq!(ledger.total().await, expected.iter().map(|(_, n)| n).sum::<u64>());
    assert_eq!(ledger.accounts().await, ["acct0", "acct1", "acct2"]);
}

#[tokio::test(flavor = "multi_thread", worker_threads = 4)]
async fn default_methods_run_on_worker_threads() {
    let ledger: Arc<dyn Ledger> = Arc::new(Bank::default());
    ledger.deposit("a", 100).await;
    ledger.deposit("b", 100).await;

    // Transfers back and forth from several tasks keep the total.
    let mut handles = Vec::new();
    for task in 0..6u64 {
        let ledger = Arc::clone(&ledger);
        handles.push(tokio::spawn(async move {
            let (from, to) = if task % 2 == 0 { ("a", "b") } else { ("b", "a") };
            let mut done = 0;
            for _ in 0..10 {
                if ledger.transfer(from, to, 3).await.is_ok() {
                    done += 1;
                }
            }
            done
        }));
    }
    let done: u32 = join_all(handles).await.into_iter().sum();
    assert_eq!(done, 60, "every transfer fits in the balances");
    assert_eq!(ledger.total().await, 200);

    let cases: &[(&str, &str, u64, Result<(), &str>)] = &[
        ("a", "b", 1_000, Err("a: balance 100 is below 1000")),
        ("nobody", "a", 1, Err("nobody: no such account")),
        ("a", "c", 40, Ok(())),
    ];
    for (from, to, amount, want) in cases {
        let got = ledger.transfer(from, to, *amount).await;
        assert_eq!(got, want.map_err(str::to_owned), "{from} -> {to} {amount}");
    }
    assert_eq!(ledger.balance("a").await, 60);
    assert_eq!(ledger.balance("c").await, 40);

    let moved = tokio::spawn({
        let ledger = Arc::clone(&ledger);
        async move { ledger.sweep("c").await }
    })
    .await
    .unwrap();
    assert_eq!(moved, 160);
    assert_eq!(ledger.balance("c").await, 200);
    assert_eq!(ledger.total().await, 200);
}

#[tokio::test(flavor = "multi_thread", worker_threads = 2)]
async fn an_override_replaces_the_default_through_the_object() {
    let open: Arc<dyn Ledger> = Arc::new(Bank::default());
    let frozen: Arc<dyn Ledger> = Arc::new(Frozen(Bank::default()));
    for ledger in [&open, &frozen] {
        ledger.deposit("a", 10).await;
    }

    let open_result = tokio::spawn({
        let open = Arc::clone(&open);
        async move { open.transfer("a", "b", 4).await }
    });
    let frozen_result = tokio::spawn({
        let frozen = Arc::clone(&frozen);
        async move { frozen.transfer("a", "b", 4).await }
    });
    assert_eq!(open_result.await.unwrap(), Ok(()));
    assert_eq!(frozen_result.await.unwrap(), Err("a: frozen".to_owned()));

    // The defaults that `Frozen` keeps still call its own methods: `sweep`
    // goes through the overridden `transfer` and moves nothing.
    assert_eq!(frozen.sweep("b").await, 0);
    assert_eq!(frozen.total().await, 10);
    assert_eq!(open.sweep("b").await, 6);
    assert_eq!(open.balance("b").await, 10);
}

#[tokio::test(flavor = "multi_thread", worker_threads = 2)]
async fn a_by_value_arc_receiver_future_is_spawned_directly() {
    let ledger: Arc<dyn Ledger> = Arc::new(Bank::default());
    let (tx, rx) = mpsc::channel(4);
    let server = tokio::spawn(Arc::clone(&ledger).serve(rx));

    let mut clients = Vec::new();
    for task in 0..4u64 {
        let tx = tx.clone();
        clients.push(tokio::spawn(async move {
            let mut replies = Vec::new();
            for op in [Op::Deposit(10 + task), Op::Withdraw(5), Op::Withdraw(100)] {
                let (reply, answer) = oneshot::channel();
                let account = format!("client{task}");
                let sent = tx.send(Request { account, op, reply }).await;
                assert!(sent.is_ok(), "the server stopped early");
                replies.push(answer.await.unwrap());
            }
            replies
        }));
    }
    drop(tx);

    for (task, replies) in join_all(clients).await.into_iter().enumerate() {
        let deposited = 10 + task as u64;
        let want = vec![
            Ok(deposited),
            Ok(deposited - 5),
            Err(format!("client{task}: balance {} is below 100", deposited - 5)),
        ];
        assert_eq!(replies, want, "client{task}");
    }
    // The server ends when the last sender is gone.
    assert_eq!(server.await.unwrap(), 12);
    assert_eq!(ledger.total().await, (10 + 11 + 12 + 13) - 4 * 5);
}
