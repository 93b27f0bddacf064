pub struct Point {
    pub x: u8,
    pub y: u8,
}
pub trait Patterns {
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
    fn tuple<'life0, 'kestrel>(
        &'life0 mut self,
        __arg1: (u8, u8)
    ) -> ::core::pin::Pin<
        Box<dyn ::core::future::Future<Output = u8> + ::core::marker::Send + 'kestrel>
    >
    where
        'life0: 'kestrel,
        Self: ::core::marker::Send + 'kestrel
    {
        Box::pin(async move {
            if let ::core::option::Option::Some(__ret) = ::core::option::Option::None::<u8> {
                #[allow(unreachable_code)]
                return __ret;
            }
            let mut __self = self;
            let mut __arg1 = __arg1;
            let (a, b) = __arg1;
            let __ret: u8 = {
                a + b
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
    fn wild<'life0, 'kestrel>(
        &'life0 self,
        a: u8,
        __arg2: u8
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
            let a = a;
            let __arg2 = __arg2;
            let __ret: u8 = {
                a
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
    fn mutable<'kestrel>(
        x: u8
    ) -> ::core::pin::Pin<
        Box<dyn ::core::future::Future<Output = u8> + ::core::marker::Send + 'kestrel>
    > {
        Box::pin(async move {
            if let ::core::option::Option::Some(__ret) = ::core::option::Option::None::<u8> {
                #[allow(unreachable_code)]
                return __ret;
            }
            let mut x = x;
            let __ret: u8 = {
                x += 1;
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
    fn by_ref<'kestrel>(
        x: String,
        y: String
    ) -> ::core::pin::Pin<
        Box<dyn ::core::future::Future<Output = usize> + ::core::marker::Send + 'kestrel>
    > {
        Box::pin(async move {
            if let ::core::option::Option::Some(__ret) = ::core::option::Option::None::<usize> {
                #[allow(unreachable_code)]
                return __ret;
            }
            let mut __arg0 = x;
            let ref x = __arg0;
            let mut __arg1 = y;
            let ref mut y = __arg1;
            let __ret: usize = {
                y.push('!');
                x.len() + y.len()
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
    fn bound<'kestrel>(
        whole: (u8, u8)
    ) -> ::core::pin::Pin<
        Box<dyn ::core::future::Future<Output = u8> + ::core::marker::Send + 'kestrel>
    > {
        Box::pin(async move {
            if let ::core::option::Option::Some(__ret) = ::core::option::Option::None::<u8> {
                #[allow(unreachable_code)]
                return __ret;
            }
            let mut __arg0 = whole;
            let whole @ (first, _) = __arg0;
            let __ret: u8 = {
                let _ = first;
                whole.0 + whole.1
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
    fn destructure<'kestrel>(
        mut __arg0: Point,
        __arg1: [u8; 2]
    ) -> ::core::pin::Pin<
        Box<dyn ::core::future::Future<Output = u8> + ::core::marker::Send + 'kestrel>
    > {
        Box::pin(async move {
            if let ::core::option::Option::Some(__ret) = ::core::option::Option::None::<u8> {
                #[allow(unreachable_code)]
                return __ret;
            }
            let mut __arg0 = __arg0;
            let Point {
                x,
                y: mut z
            } = __arg0;
            let mut __arg1 = __arg1;
            let [c, d] = __arg1;
            let __ret: u8 = {
                z += 1;
                x + z + c + d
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
    fn references<'life0, 'life1, 'life2, 'life3, 'kestrel>(
        x: &'life0 mut Vec<u8>,
        (a, b): &'life1 (u8, u8),
        &c: &'life2 u8,
        d: Option<&'life3 u8>
    ) -> ::core::pin::Pin<
        Box<dyn ::core::future::Future<Output = u8> + ::core::marker::Send + 'kestrel>
    >
    where
        'life0: 'kestrel,
        'life1: 'kestrel,
        'life2: 'kestrel,
        'life3: 'kestrel
    {
        Box::pin(async move {
            if let ::core::option::Option::Some(__ret) = ::core::option::Option::None::<u8> {
                #[allow(unreachable_code)]
                return __ret;
            }
            let d = d;
            let __ret: u8 = {
                x.push(*a);
                *b + c + d.copied().unwrap_or(0)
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
    fn attributes<'life0, 'kestrel>(
        #[cfg(all())] kept: u8,
        #[allow(unused)] plain: u8,
        #[allow(unused_variables)] spare: u8,
        #[cfg(any())] dropped: u8,
        #[cfg(all())] borrowed: &'life0 u8,
    ) -> ::core::pin::Pin<
        Box<dyn ::core::future::Future<Output = u8> + ::core::marker::Send + 'kestrel>
    >
    where
        'life0: 'kestrel
    {
        Box::pin(async move {
            if let ::core::option::Option::Some(__ret) = ::core::option::Option::None::<u8> {
                #[allow(unreachable_code)]
                return __ret;
            }
            #[cfg(all())]
            let kept = kept;
            #[allow(unused)]
            #[allow(
                clippy::no_effect_underscore_binding,
                clippy::shadow_same,
                clippy::used_underscore_binding
            )]
            let plain = plain;
            #[expect(unused_variables)]
            #[allow(
                clippy::no_effect_underscore_binding,
                clippy::shadow_same,
                clippy::used_underscore_binding
            )]
            let spare = spare;
            #[cfg(any())]
            let dropped = dropped;
            let __ret: u8 = {
                kept + plain + *borrowed
            };
            #[allow(unreachable_code)]
            __ret
        })
    }
}
