#!/usr/bin/env run
fn f() {}
