pub trait Items {
    fn items(&self) -> &[u8];
    fn name(&self) -> &str;
    fn f(&self, i: &u8) -> u8;
    #[must_use]
    #[allow(
        elided_named_lifetimes,
        clippy::async_yields_async,
        clippy::diverging_sub_expression,
        clippy::let_unit_value,
        clippy::needless_arbitrary_self_type,
        clippy::no_effect_underscore_binding,
        clippy::shadow_same,
        clippy::type_complexity,
        clippy::type_repetition_in_bounds,
        clippy::used_underscore_binding
    )]
    fn count<'life0, 'kestrel>(
        &'life0 mut self
    ) -> ::core::pin::Pin<
        Box<dyn ::core::future::Future<Output = usize> + ::core::marker::Send + 'kestrel>
    >
    where
        'life0: 'kestrel,
        Self: ::core::marker::Send + 'kestrel
    {
        Box::pin(async move {
            if let ::core::option::Option::Some(__ret) = ::core::option::Option::None::<usize> {
                #[allow(unreachable_code)]
                return __ret;
            }
            let mut __self = self;
            let __ret: usize = {
                let n = __self.items().len();
                println!("{} {}", __self.name(), n);
                fn util() {}
                util();
                __self.items().iter().map(|i| __self.f(i)).count()
            };
            #[allow(unreachable_code)]
            __ret
        })
    }
    #[must_use]
    #[allow(
        elided_named_lifetimes,
        clippy::async_yields_async,
        clippy::diverging_sub_expression,
        clippy::let_unit_value,
        clippy::needless_arbitrary_self_type,
        clippy::no_effect_underscore_binding,
        clippy::shadow_same,
        clippy::type_complexity,
        clippy::type_repetition_in_bounds,
        clippy::used_underscore_binding
    )]
    fn nested<'kestrel>(
        self: Box<Self>
    ) -> ::core::pin::Pin<
        Box<dyn ::core::future::Future<Output = u8> + ::core::marker::Send + 'kestrel>
    >
    where
        Self: ::core::marker::Send + 'kestrel
    {
        Box::pin(async move {
            if let ::core::option::Option::Some(__ret) = ::core::option::Option::None::<u8> {
                #[allow(unreachable_code)]
                return __ret;
            }
            let __self = self;
            let __ret: u8 = {
                let later = async move {
                    __self.f(&1)
                };
                struct Local;
                impl Local {
                    fn get(&self) -> u8 {
                        self::helper()
                    }
                }
                later.await + Local.get()
            };
            #[allow(unreachable_code)]
            __ret
        })
    }
    #[must_use]
    #[allow(
        elided_named_lifetimes,
        clippy::async_yields_async,
        clippy::diverging_sub_expression,
        clippy::let_unit_value,
        clippy::needless_arbitrary_self_type,
        clippy::no_effect_underscore_binding,
        clippy::shadow_same,
        clippy::type_complexity,
        clippy::type_repetition_in_bounds,
        clippy::used_underscore_binding
    )]
    fn in_macros<'life0, 'kestrel>(
        &'life0 mut self
    ) -> ::core::pin::Pin<
        Box<dyn ::core::future::Future<Output = String> + ::core::marker::Send + 'kestrel>
    >
    where
        'life0: 'kestrel,
        Self: ::core::marker::Send + 'kestrel
    {
        Box::pin(async move {
            if let ::core::option::Option::Some(__ret) = ::core::option::Option::None::<String> {
                #[allow(unreachable_code)]
                return __ret;
            }
            let mut __self = self;
            let __ret: String = {
                macro_rules! first {
                    () => {
                        {
                            fn double(x: u8) -> u8 {
                                x * 2
                            }
                            double(__self.items()[0])
                        }
                    };
                }
                assert!(!__self.items().is_empty(), "{self:p} has {} items", 0, self = __self);
                assert!(
                    __self.name().len() > 1,
                    "{}",
                    ::core::concat!("assertion failed: ", ::core::stringify!(self.name().len() > 1))
                );
                let paths = vec![self::helper(), first!()];
                let path = stringify!(self::helper());
                let with_fn = stringify!(self.items(), fn g() {});
                format!("{:?} {} {} {}", paths, path, with_fn, __self.name())
            };
            #[allow(unreachable_code)]
            __ret
        })
    }
    #[must_use]
    #[allow(
        elided_named_lifetimes,
        clippy::async_yields_async,
        clippy::diverging_sub_expression,
        clippy::let_unit_value,
        clippy::needless_arbitrary_self_type,
        clippy::no_effect_underscore_binding,
        clippy::shadow_same,
        clippy::type_complexity,
        clippy::type_repetition_in_bounds,
        clippy::used_underscore_binding
    )]
    fn shared<'life0, 'kestrel>(
        &'life0 self
    ) -> ::core::pin::Pin<
        Box<dyn ::core::future::Future<Output = usize> + ::core::marker::Send + 'kestrel>
    >
    where
        'life0: 'kestrel,
        Self: ::core::marker::Sync + 'kestrel
    {
        Box::pin(async move {
            if let ::core::option::Option::Some(__ret) = ::core::option::Option::None::<usize> {
                #[allow(unreachable_code)]
                return __ret;
            }
            let __ret: usize = {
                assert!(!self.name().is_empty());
                self.items().len()
            };
            #[allow(unreachable_code)]
            __ret
        })
    }
}
pub fn helper() -> u8 {
    1
}
