use std::fmt::Display;
pub trait Shapes {
    fn run(&self) -> u8;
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
    fn f<'life0, 'kestrel>(
        &'life0 self,
        x: u8
    ) -> ::core::pin::Pin<
        Box<dyn ::core::future::Future<Output = u8> + ::core::marker::Send + 'kestrel>
    >
    where
        'life0: 'kestrel,
        Self: ::core::marker::Sync + 'kestrel
    {
        Box::pin(async move {
            if let ::core::option::Option::Some(__ret) = ::core::option::Option::None::<u8> {
                #[allow(unreachable_code)]
                return __ret;
            }
            let x = x;
            let __ret: u8 = {
                x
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
    fn g<'kestrel>(
        x: u8
    ) -> ::core::pin::Pin<
        Box<dyn ::core::future::Future<Output = u8> + ::core::marker::Send + 'kestrel>
    > {
        Box::pin(async move {
            if let ::core::option::Option::Some(__ret) = ::core::option::Option::None::<u8> {
                #[allow(unreachable_code)]
                return __ret;
            }
            let x = x;
            let __ret: u8 = {
                x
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
    fn n<'life0, 'kestrel>(
        &'life0 self
    ) -> ::core::pin::Pin<
        Box<dyn ::core::future::Future<Output = ()> + ::core::marker::Send + 'kestrel>
    >
    where
        'life0: 'kestrel,
        Self: ::core::marker::Sync + 'kestrel
    {
        Box::pin(async move {
            if let ::core::option::Option::Some(__ret) = ::core::option::Option::None::<()> {
                #[allow(unreachable_code)]
                return __ret;
            }
            let __ret: () = {
                self.run();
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
    fn h<'life0, 'kestrel>(
        &'life0 self,
        x: u8
    ) -> ::core::pin::Pin<
        Box<dyn ::core::future::Future<Output = ()> + ::core::marker::Send + 'kestrel>
    >
    where
        'life0: 'kestrel,
        Self: ::core::marker::Sync + 'kestrel
    {
        Box::pin(async move {
            if let ::core::option::Option::Some(__ret) = ::core::option::Option::None::<()> {
                #[allow(unreachable_code)]
                return __ret;
            }
            let mut x = x;
            let __ret: () = {
                x += self.run();
                let _ = x;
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
    fn r<'life0, 'life1, 'kestrel>(
        &'life0 self,
        s: &'life1 str
    ) -> ::core::pin::Pin<
        Box<dyn ::core::future::Future<Output = usize> + ::core::marker::Send + 'kestrel>
    >
    where
        'life0: 'kestrel,
        'life1: 'kestrel,
        Self: ::core::marker::Sync + 'kestrel
    {
        Box::pin(async move {
            if let ::core::option::Option::Some(__ret) = ::core::option::Option::None::<usize> {
                #[allow(unreachable_code)]
                return __ret;
            }
            let __ret: usize = {
                s.len() + self.run() as usize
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
    fn d<'life0, 'kestrel>(
        &'life0 self
    ) -> ::core::pin::Pin<
        Box<dyn ::core::future::Future<Output = impl Display> + ::core::marker::Send + 'kestrel>
    >
    where
        'life0: 'kestrel,
        Self: ::core::marker::Sync + 'kestrel
    {
        Box::pin(async move {
            if let ::core::option::Option::Some(__ret) = ::core::option::Option::None::<_> {
                #[allow(unreachable_code)]
                return __ret;
            }
            let __ret: _ = {
                self.run()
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
    fn empty<'kestrel>() -> ::core::pin::Pin<
        Box<dyn ::core::future::Future<Output = ()> + ::core::marker::Send + 'kestrel>
    > {
        Box::pin(async move {
            if let ::core::option::Option::Some(__ret) = ::core::option::Option::None::<()> {
                #[allow(unreachable_code)]
                return __ret;
            }
            let __ret: () = {};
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
    fn unit<'kestrel>() -> ::core::pin::Pin<
        Box<dyn ::core::future::Future<Output = ()> + ::core::marker::Send + 'kestrel>
    > {
        Box::pin(async move {
            if let ::core::option::Option::Some(__ret) = ::core::option::Option::None::<()> {
                #[allow(unreachable_code)]
                return __ret;
            }
            let __ret: () = {};
            #[allow(unreachable_code)]
            __ret
        })
    }
}
pub struct Counter(pub u8);
impl Shapes for Counter {
    fn run(&self) -> u8 {
        self.0
    }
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
    fn f<'life0, 'kestrel>(
        &'life0 self,
        x: u8
    ) -> ::core::pin::Pin<
        Box<dyn ::core::future::Future<Output = u8> + ::core::marker::Send + 'kestrel>
    >
    where
        'life0: 'kestrel,
        Self: 'kestrel
    {
        Box::pin(async move {
            if let ::core::option::Option::Some(__ret) = ::core::option::Option::None::<u8> {
                #[allow(unreachable_code)]
                return __ret;
            }
            let x = x;
            let __ret: u8 = {
                self.0 + x
            };
            #[allow(unreachable_code)]
            __ret
        })
    }
}
