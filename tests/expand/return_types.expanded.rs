use std::fmt::Display;
pub trait Returns {
    type Out: Display + Send;
    fn make(&self) -> Self::Out;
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
    fn shown<'life0, 'kestrel>(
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
                self.make()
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
    fn many<'life0, 'kestrel>(
        &'life0 self
    ) -> ::core::pin::Pin<
        Box<
            dyn ::core::future::Future<Output = Vec<impl Display>> + ::core::marker::Send + 'kestrel
        >
    >
    where
        'life0: 'kestrel,
        Self: ::core::marker::Sync + 'kestrel
    {
        Box::pin(async move {
            if let ::core::option::Option::Some(__ret) = ::core::option::Option::None::<Vec<_>> {
                #[allow(unreachable_code)]
                return __ret;
            }
            let __ret: Vec<_> = {
                vec![self.make()]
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
    fn assoc<'life0, 'kestrel>(
        &'life0 self
    ) -> ::core::pin::Pin<
        Box<dyn ::core::future::Future<Output = Self::Out> + ::core::marker::Send + 'kestrel>
    >
    where
        'life0: 'kestrel,
        Self: ::core::marker::Sync + 'kestrel
    {
        Box::pin(async move {
            if let ::core::option::Option::Some(__ret) = ::core::option::Option::None::<Self::Out> {
                #[allow(unreachable_code)]
                return __ret;
            }
            let __ret: Self::Out = {
                self.make()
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
    fn early<'life0, 'kestrel>(
        &'life0 self,
        n: u8
    ) -> ::core::pin::Pin<
        Box<
            dyn ::core::future::Future<Output = Result<u8, String>>
                + ::core::marker::Send
                + 'kestrel
        >
    >
    where
        'life0: 'kestrel,
        Self: ::core::marker::Sync + 'kestrel
    {
        Box::pin(async move {
            if let ::core::option::Option::Some(__ret) =
                ::core::option::Option::None::<Result<u8, String>>
            {
                #[allow(unreachable_code)]
                return __ret;
            }
            let n = n;
            let __ret: Result<u8, String> = {
                if n == 0 {
                    return Err(String::from("zero"));
                }
                let parsed: u8 = "7".parse().map_err(|_| String::new())?;
                Ok(parsed + n)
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
    fn forever<'life0, 'kestrel>(
        &'life0 self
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
            let __ret: u8 = {
                loop {}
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
    fn fails<'life0, 'kestrel>(
        &'life0 self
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
            let __ret: u8 = {
                panic!("no value")
            };
            #[allow(unreachable_code)]
            __ret
        })
    }
}
